/*
 * Lightens an image either by pulling its white point down in a gamma-mapped space or by mixing
 * its tone curve with a lifted one. A WhitePointRule turns one slider into a gamma and a blend
 * weight, which lightenByWhitePoint applies. Brightness changes go through tables of all byte
 * levels and replace the pixel's value.
 */
#include "effects/stylise/lighten.h"

#include "effects/stylise/gamma.h"
#include "effects/stylise/tone_stats.h"
#include "image/blends.h"
#include "image/compose.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/levels.h"
#include "image/luma.h"

namespace Oru {
namespace {

constexpr float kFadeInGamma = 1.5f;

// The image with each pixel's value replaced by its entry in the table.
Image mapValue(const FloatPlane& table, const Image& image) {
  return replaceValue(image, lookUp(table, maxChannelPlane(image)));
}

}  // namespace

// Up to two thirds the gamma stays at 1.5 and the weight grows to 1; beyond that the weight stays
// and the gamma falls, reaching 1 at lighten = 1. The pieces meet without a jump.
WhitePointRule WhitePointRule::ofLightenStage(float lighten) {
  constexpr float kFullyIn = 0.6666667f;
  if (lighten > kFullyIn) return {((kFullyIn - lighten) * 1.5f - 0.5f) + 2.0f, 1};
  return {kFadeInGamma, 1.5f * lighten};
}

// Starts at half weight even for lighten = 0, and reaches full weight at 0.5.
WhitePointRule WhitePointRule::ofColorClasses(float lighten) {
  if (lighten > 0.5f) return {2.0f - lighten, 1};
  return {kFadeInGamma, lighten + 0.5f};
}

ToneStats gammaSelectionStats(const Image& image, float g) {
  const Bands bands = Bands::perWorker();
  const Image mapped = gammaMap(gammaSingleTable(g, bands), image, bands);
  if (!mapped.isRgb()) return planeStatsHeld({}, mapped);
  const auto& planes = mapped.planes;
  return planeStats(selectRedDominantPixels(planes[0], planes[1], planes[2]),
                    maxChannelPlane(mapped));
}

// `stats` are tones of the gamma-mapped image, so they must be measured with the same g. A centre
// of 180 and a spread of 20 put the white point at 160.5, between two levels.
Image whitePointInGamma(const Image& image, ToneStats stats, float g) {
  const float whitePoint = std::floor(stats.centre - stats.spread) + 0.5f;
  const Plane levels = allLevels();
  const Plane stretch =
      scaledSelect8(levels, thresholdU8Eval(levels, whitePoint), whitePoint, kWhite);

  const Bands bands = Bands::perWorker();
  const Image stretched =
      mapValue(toF32Eval(stretch), gammaMap(gammaSingleTable(g, bands), image, bands));
  return gammaMap(gammaSingleTable(1.0f / g, bands), stretched, bands);
}

Image lightenByWhitePoint(const Image& image, ToneStats stats, WhitePointRule rule) {
  Image lightened = whitePointInGamma(image, stats, rule.gamma);
  if (rule.weight != 1) blendImages(image, lightened, rule.weight);
  return lightened;
}

// The curves are mixed as floats, so no step is rounded to bytes before the lookup.
Image lightenByMix(const Image& image, float lighten) {
  const FloatPlane levels = toF32Eval(allLevels());
  const FloatPlane lifted = selfWeightedMixF(levels, FloatPlane::filled(1, kLevelCount, kWhite));
  return mapValue(weightedSumF32Eval(levels, 1.0f - lighten, lifted, lighten), image);
}

}  // namespace Oru
