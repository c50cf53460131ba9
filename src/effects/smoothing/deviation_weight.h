// The weight by which the selective median keeps a pixel, shared by its 8-bit and float forms.
#pragma once

#include "filters/deviation.h"
#include "image/formulas.h"

namespace Oru {

// The plane's own range, with hi kept above 0. An empty plane has none: {0, 0}, which a later
// frame takes as absent, and so measures its own.
DeviationRanges ownRange(const FloatPlane& deviation);

// A stored range counts when its hi is above 0; otherwise the plane is measured.
DeviationRanges storedOrOwnRange(DeviationRanges stored, const FloatPlane& deviation);

// Turns the deviations of a square window into ((deviation - lo) / hi)^strength. The divisor is hi,
// not hi - lo.
void turnIntoWeights(FloatPlane& deviation, int radius, DeviationRanges range, float strength,
                     Bands bands);

// `smooth` at weight 0 and `input` at weight 1, plus `offset`.
//
// A range from another frame can put a weight outside 0..1 or make it NaN. Such a blend stands
// while it is a valid level; otherwise it is made again with the weight limited.
auto safeWeightMixEval(const auto& smooth, const auto& weight, const auto& input, float offset) {
  const auto rule = [](float from, float w, float to, float plus) {
    const float blend = weightMixF32Eval(from, w, to) + plus;
    const float limited = weightMixF32Eval(from, saturate(w, 1.0f), to) + plus;
    const bool isLevel = (blend >= 0.0f) & (blend <= kWhite + plus);
    return isLevel ? blend : limited;
  };
  return perElement(rule, smooth, weight, input, offset);
}

auto weightMixU8Eval(const auto& smooth, const auto& weight, const auto& input) {
  return truncToU8Eval(safeWeightMixEval(smooth, weight, input, kRounding));
}

}  // namespace Oru
