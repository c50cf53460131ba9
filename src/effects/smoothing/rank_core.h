// The stages that rank smoothing and median smoothing share. The radius is at least 1.
#pragma once

#include "image/formulas.h"

namespace Oru {

inline constexpr float kChangeGuardLimit = 96;

auto guardAboveF32Eval(const auto& candidate, const auto& reference, const auto& fallback) {
  return perElement([](float c, float limit, float f) { return c <= limit ? c : f; }, candidate,
                    reference + kChangeGuardLimit, fallback);
}

auto guardBelowF32Eval(const auto& candidate, const auto& reference, const auto& fallback) {
  return perElement([](float c, float limit, float f) { return c < limit ? f : c; }, candidate,
                    reference - kChangeGuardLimit, fallback);
}

// The candidate, clamped to 0..255, wherever that is near enough to the reference; elsewhere the
// fallback.
auto changeGuard(const auto& candidate, const auto& reference, const auto& fallback) {
  return guardBelowF32Eval(guardAboveF32Eval(clampToLevelsEval(candidate), reference, fallback),
                           reference, fallback);
}

// Two estimates of a plane, each mixed 1 : radius - 1 from a square and a diamond window.
struct RankMixes {
  Plane medians;
  FloatPlane calmMeans;  // of the medians at the windows' corners, weighted by their flatness
};

RankMixes rankCoreMix(const Plane& plane, int radius, Bands bands);

// The calm means, pushed away from the medians by a gain above 1.
Plane detailGain(const RankMixes& mixes, float gain);

// The two above on a grid with twice the pixels.
Plane supersampledRankCore(const Plane& plane, int radius, float gain, Bands bands);
int supersampledPostRadius(int radius);

// Blends in a median of `medianRadius`: not at all below radius 3, and the more the larger it is.
Plane postMedianBlend(Plane plane, int radius, int medianRadius, Bands bands);

}  // namespace Oru
