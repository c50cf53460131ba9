/*
 * Turns each layer's settings into a mask or a painted image and hands it to the frame, which
 * fades it into the output. Most recipes read the shared base; the two shade layers make their own
 * grey from the input and blur it with ranges measured beforehand for that same grey. Since each
 * recipe changes the output, the order in which they are called shapes the picture.
 */
#include "effects/stylise/layers/recipes.h"

#include "effects/smoothing/growing_passes.h"
#include "effects/stylise/background.h"
#include "effects/stylise/gamma.h"
#include "effects/stylise/line_art.h"
#include "effects/stylise/merge.h"
#include "effects/stylise/pow_blend.h"
#include "effects/stylise/stipple.h"
#include "effects/stylise/tone_masks.h"
#include "filters/flat_area.h"
#include "filters/iterated_smoothing.h"
#include "image/blends.h"
#include "image/formulas.h"
#include "image/saturating.h"

namespace Oru {
namespace {

Image inverted(const Image& image) {
  return mapChannels(image, [](const Plane& channel) { return invertU8Eval(channel); });
}

// Both exponents rise with tone: 0 gives about 5.33 and 1, 0.4 gives 8 and 5, and 1 gives 12 and
// 11.
std::pair<float, float> powBlendExponents(float tone) {
  const float t = 1.0f - tone;
  return {t * -6.666667f + 12.0f, t * -10.0f + 11.0f};
}

// Two background normalisations whose radii differ by one. The saturating addition keeps the
// largest radius from wrapping round.
std::pair<Image, Image> strokeMaps(const Image& base, int radius, int diagonal) {
  return {normalizeBackground(radius, base, diagonal),
          normalizeBackground(saturatingAdd(radius, 1), base, diagonal)};
}

// The dark lines of `base`, painted over the output.
Image paintLines(const LayerFrame& frame, const Image& base, float tone, int radius, int diagonal,
                 const Ink& ink) {
  const auto [g1, g2] = powBlendExponents(tone);
  const auto [mapA, mapB] = strokeMaps(base, radius, diagonal);
  return colorThroughMask(frame.output, powBlendDriver(mapA, mapB, g1, g2), ink);
}

// Two straight pieces that meet at 170: k = 0.25 gives 85, 0.5 gives 170 and 0.75 gives 212.5. At
// k = 1 the result would be 255 and becomes 254.
float shadeLevelTarget(float k) {
  const float target = k < 0.5f ? 340.0f * k : k > 0.5f ? (k - 0.5f) * 170.0f + 170.0f : 170.0f;
  return target == kWhite ? 254.0f : target;  // white would flatten the curve
}

// Uses the same target as shadeGrey, so the curve is set for the level to which the grey's typical
// tone was moved. The contrast becomes a factor of 10^(2c): 0 gives 1 and 0.5 gives 10.
Image shadeMask(const auto& layer, const Image& grey) {
  return gammaSoftLightMask(normalizeBackground(layer.radius, grey, layer.diagonal),
                            std::pow(10.0f, layer.contrast + layer.contrast),
                            shadeLevelTarget(1.0f - layer.level));
}

Image splitMask(const LayerFrame& frame, float level) {
  const ToneStats tone = frame.values.selectedStats;
  return toneThresholdMask(frame.base, tone.centre, tone.spread, 10.0f * level - 6.0f);
}

}  // namespace

Image shadeGrey(const Image& input, float level, const AnalysisResults& values) {
  return gammaToLevelGrey(input, shadeLevelTarget(1.0f - level), values.selectedLumaStats);
}

void drawPowBlendLayer(const PowBlendLayerSettings& layer, LayerFrame& frame) {
  // Coloured ink needs a mask to paint through; for black, the driver works on the output
  // directly.
  if (frame.ink().kind != LineColorKind::Black) {
    return frame.fadeIn(
        paintLines(frame, frame.base, layer.tone, layer.radius, layer.diagonal, frame.ink()),
        layer.fade);
  }
  const auto [g1, g2] = powBlendExponents(layer.tone);
  const auto [mapA, mapB] = strokeMaps(frame.base, layer.radius, layer.diagonal);
  frame.fadeIn(powBlendColorDriver(frame.output, mapA, mapB, g1, g2), layer.fade);
}

void drawShadeLayer(const ShadeLayerSettings& layer, LayerFrame& frame) {
  const Image grey = frame.applyLayerBlur(shadeGrey(frame.input, layer.level, frame.values),
                                          frame.values.shadeRanges);
  frame.compositeLayerMask(shadeMask(layer, grey), layer.soften, layer.fade);
}

void drawFlatAreaLayer(const FlatAreaLayerSettings& layer, LayerFrame& frame) {
  const Plane luma = frame.effectLuma
                         ? *frame.effectLuma
                         : toleranceModeLumaPlane(toleranceModeRadius(layer), layer.tolerance,
                                                  layer.iterations, frame.base);
  const Plane lines = flatAreaMask(layer.thinPasses, layer.flatTolerance, luma);
  // The smaller of the lines and their blur adds a dark fringe without lightening the lines
  // themselves. Multiplying the plane by itself then deepens the fringe.
  const Plane fringed = selectLessU8Eval(lines, boxSmoothIter8(1, lines));
  frame.compositeLayerMask({"L", multiplyPlanes8(fringed, fringed)}, layer.soften, layer.fade);
}

// Light lines are found as dark lines of the inverted base. Both paintings start from the same
// output, which the merge also takes as its reference, so the output must not change until fadeIn.
// The merged image is left in `dark`.
void drawTwoToneLineLayer(const TwoToneLineLayerSettings& layer, LayerFrame& frame) {
  Image dark =
      paintLines(frame, frame.base, layer.darkTone, layer.darkRadius, layer.diagonal, frame.ink());
  const Image light = paintLines(frame, inverted(frame.base), layer.lightTone, layer.lightRadius,
                                 layer.diagonal, Ink(layer.lightColor));
  threeWayMergeImage(dark, light, frame.output);
  frame.fadeIn(std::move(dark), layer.fade);
}

void drawThresholdLayer(const ThresholdLayerSettings& layer, LayerFrame& frame) {
  frame.compositeLayerMask(splitMask(frame, layer.level), layer.soften, layer.fade);
}

// Dark lines on the bright side of the split, and light lines in the ink of the dark side.
void drawShadeThresholdLayer(const ShadeThresholdLayerSettings& layer, LayerFrame& frame) {
  const Image grey = frame.applyLayerBlur(shadeGrey(frame.input, layer.level, frame.values),
                                          frame.values.shadeThresholdRanges);
  const Image split = splitMask(frame, layer.splitLevel);
  const Image bright = shadeMask(layer, grey);
  // Inverting the grey makes light lines dark for shadeMask, and inverting the mask back leaves
  // them bare on an inked ground.
  const Image dark = inverted(shadeMask(layer, inverted(grey)));
  // Where the split is above 0 the mask comes from `bright`, and where it is 0 from `dark`.
  frame.compositeLayerMask(
      {"L", selectAboveU8Eval(split.planes[0], 0, bright.planes[0], dark.planes[0])}, layer.soften,
      layer.fade);
}

void drawLineArtLayer(const LineArtLayerSettings& layer, LayerFrame& frame) {
  // Sensitivity 5 gives a gain of 0 and lower values raise it: at 0 the power term is 9, so a
  // deviation of 20 gives 9 * 20 / 180 = 1.
  const float gain = (std::pow(10.0f, (5.0f - layer.sensitivity) * 0.2f) - 1.0f) *
                     frame.values.lumaDeviation * (1.0f / 180);
  frame.compositeLayerMask(
      lineArtThreshold(layer.smoothKind, layer.radius, frame.base, kWhite * layer.level, gain),
      layer.soften, layer.fade);
}

void drawStippleLayer(const StippleLayerSettings& layer, LayerFrame& frame) {
  // Negative settings wrap modulo 2^32, which is well defined: -1 becomes 4294967295.
  const auto bits = [](int value) { return static_cast<std::uint32_t>(value); };
  const GrainPlace place{bits(layer.seed), bits(layer.originY), bits(layer.originX),
                         bits(layer.stride)};
  // The soften argument is fixed at 0, so the dots stay crisp.
  frame.compositeLayerMask(
      stippleLayer(layer.dotSize, place, frame.base, frame.values.selectedStats,
                   (1.0f - layer.brightness) * 7.5f, 10.0f * layer.level - 5.5f),
      0, layer.fade);
}

}  // namespace Oru
