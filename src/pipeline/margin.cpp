/*
 * Works out how far from a pixel the render may look, from the settings alone. renderMargin starts
 * from the larger of the main blur's and the effect's reach, and layerMargin raises that for the
 * layer blur and the active layers. Reaches are compared, not summed, except that the flat-area
 * layer may adjust the total. The arithmetic stays in 64-bit integers, with float estimates
 * clamped on the way in, and becomes an int at the very end.
 */
#include "pipeline/margin.h"

#include <cmath>

#include "effects/activity.h"
#include "effects/smoothing/blur_stage.h"
#include "image/saturating.h"

namespace Oru {
namespace {

using Reach = std::int64_t;

constexpr Reach kFar = Reach{1} << 40;  // beyond any int, and beyond bringing back

// Truncates. NaN comes of infinities cancelling, so it counts as far.
Reach toReach(float pixels) {
  return pixels < kFar ? static_cast<Reach>(std::max(pixels, -float{kFar})) : kFar;
}

// By repeated squaring, whose roundings are part of the margin.
float integerPower(float base, int exponent) {
  float power = 1;
  // The exponent is widened before abs, since the lowest int has no positive counterpart. For 5,
  // binary 101, the product takes base and base^4.
  for (Reach n = std::abs(Reach{exponent}); n != 0; n /= 2, base *= base) {
    if (n % 2 != 0) power *= base;
  }
  return exponent < 0 ? 1 / power : power;
}

// From 0 at one pass to 1 at thirty.
float manyPassesShare(int passes) {
  const float t = (static_cast<float>(passes) - 1.0f) * (1.0f / 29);
  return t * t;
}

// A few tolerance-mode passes reach about their radii added up; many follow a geometric estimate.
Reach toleranceReach(int radius, int passes, int extra) {
  const int r = std::max(radius, 6);
  const float share = manyPassesShare(passes);
  // Widened to Reach before multiplying, so that large radii and pass counts do not overflow int.
  // With radius 10, one pass and no extra, share is 0 and the reach is 10.
  const auto few = static_cast<float>(Reach{r} * passes + extra);
  const float many = std::trunc(
      ((static_cast<float>(r) - 6.0f) * 0.25f + 6.0f) * integerPower(1.127f, passes) + 0.5f);
  return toReach((1.0f - share) * few + share * many + 0.5f);
}

Reach reachOf(const SigmaMedianSettings& b) { return Reach{4} * std::max(b.radius, 6); }
Reach reachOf(const ColorClassSettings& /*b*/) { return 1; }
Reach reachOf(const MorphSmoothSettings& b) { return Reach{5} * b.radius; }
Reach reachOf(const RankSmoothSettings& b) { return Reach{3} * b.radius; }
Reach reachOf(const ToleranceModeSettings& b) { return toleranceReach(b.radius, b.iterations, 0); }
Reach reachOf(const ModeSmoothSettings& b) { return Reach{4} * b.radius; }
Reach reachOf(const MedianSmoothSettings& b) { return Reach{3} * b.radius + b.preRadius + 2; }
Reach reachOf(const PosterizeSettings& b) { return Reach{2} * b.smoothPasses; }

Reach effectReach(const EffectSettings& s) {
  // A missing block counts as 0 here, because the margin is asked for without checkSettings having
  // run.
  const auto reach = [](const auto& block) { return block ? reachOf(*block) : 0; };
  switch (effectKindThatRuns(s)) {
    case EffectKind::SigmaMedian:
      return reach(s.sigmaMedianEffect);
    case EffectKind::ColorClasses:
      return reach(s.colorClassEffect);
    case EffectKind::MorphSmooth:
      return reach(s.morphSmoothEffect);
    case EffectKind::RankSmooth:
      return reach(s.rankSmoothEffect);
    case EffectKind::ToleranceMode:
      return reach(s.toleranceModeEffect);
    case EffectKind::ModeSmooth:
      return reach(s.modeSmoothEffect);
    case EffectKind::MedianSmooth:
      return reach(s.medianSmoothEffect);
    case EffectKind::Posterize:
      return reach(s.posterizeEffect);
    case EffectKind::NoEffect:
      break;
  }
  return 0;
}

Reach backgroundReach(int radius) { return Reach{2} * radius + 4; }

// When the layer works on the effect's result, its reach comes on top of the margin so far.
Reach flatAreaReach(const EffectSettings& s, Reach margin) {
  constexpr int kMaskReach = 20;
  const FlatAreaLayerSettings& layer = *s.flatAreaLayer;
  if (!flatAreaReusesEffect(s)) {
    margin = std::max(margin, toleranceReach(layer.radius, layer.iterations, kMaskReach));
  } else if (s.toleranceModeEffect) {
    // The mask's extra pixels fade as passes grow: 20 in full at one pass, none at thirty.
    const float fewPassesShare = 1.0f - manyPassesShare(s.toleranceModeEffect->iterations);
    // The correction turns negative past thirty passes and can be as low as -kFar, which would
    // cancel a margin of kFar to 0.
    if (margin < kFar) margin += toReach(fewPassesShare * kMaskReach + 0.5f);
  }
  return std::max<Reach>(margin, layer.thinPasses);
}

// The order matters at the flat-area step: it may add to the margin gathered so far, while the
// steps around it keep the larger value.
Reach layerMargin(const EffectSettings& s, Reach margin) {
  const auto raise = [&](Reach reach) { margin = std::max(margin, reach); };
  if (s.layerBlur && !layersReuseMainBlur(s) && (layersAskForBase(s) || isActive(s.shadeLayer))) {
    raise(blurStageReach(*s.layerBlur));
  }
  if (isActive(s.powBlendLayer)) raise(backgroundReach(s.powBlendLayer->radius));
  if (isActive(s.shadeLayer)) raise(backgroundReach(s.shadeLayer->radius));
  if (isActive(s.flatAreaLayer)) margin = flatAreaReach(s, margin);
  if (isActive(s.thresholdLayer)) raise(1);
  // A dot size of 4 asks for 3 pixels, and a size of 1 for none.
  if (isActive(s.stipple)) raise(Reach{s.stipple->dotSize} - 1);
  if (isActive(s.shadeThresholdLayer)) raise(backgroundReach(s.shadeThresholdLayer->radius));
  if (isActive(s.twoToneLineLayer)) {
    raise(
        backgroundReach(std::max(s.twoToneLineLayer->lightRadius, s.twoToneLineLayer->darkRadius)));
  }
  if (isActive(s.lineArtLayer)) raise(Reach{s.lineArtLayer->radius} + 3);
  return margin;
}

}  // namespace

int renderMargin(const EffectSettings& s) {
  const Reach blurReach = s.mainBlur ? blurStageReach(*s.mainBlur) : 0;
  const Reach margin = layerMargin(s, std::max({Reach{0}, blurReach, effectReach(s)}));
  // The floor keeps a subtraction in the flat-area step from giving a negative margin.
  return std::max(saturateToInt(margin), 0);
}

}  // namespace Oru
