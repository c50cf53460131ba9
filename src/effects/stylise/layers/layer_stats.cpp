/*
 * Measures, ahead of drawing, the numbers that the layers read from AnalysisResults. Pixels are
 * selected first, their tones measured next and the blur ranges last, because shadeGrey needs
 * selectedLumaStats. Work is skipped when no active layer needs its result.
 */
#include "effects/stylise/layers/layer_stats.h"

#include "effects/activity.h"
#include "effects/smoothing/blur_stage.h"
#include "effects/stylise/layers/recipes.h"
#include "image/luma.h"

namespace Oru {
namespace {

bool isSelectiveMedian(const std::optional<BlurStage>& stage) {
  return stage && stage->method == BlurMethod::SelectiveMedian;
}

// Follows the same preference as makeLayerBase, main blur, then layer blur, then input, so that
// the deviation describes the image the line art is drawn from.
void measureBase(const EffectSettings& s, const Image& input,
                 const std::optional<Image>& mainBlurred, AnalysisResults& values) {
  const auto blurred = [&] {
    return measureBlurStage(*s.layerBlur, input, values.layerRanges, hasThresholdingLayer(s));
  };
  if (isActive(s.lineArtLayer)) {
    values.lumaDeviation = mainBlurred   ? measureLumaDeviation(*mainBlurred)
                           : s.layerBlur ? measureLumaDeviation(blurred())
                                         : measureLumaDeviation(input);
  } else if (!s.layersUseMainBlur && isSelectiveMedian(s.layerBlur) && layersAskForBase(s)) {
    // Called for its side effect: it fills values.layerRanges, and the blurred image is dropped.
    blurred();
  }
}

}  // namespace

PixelSelection selectReferencePixels(const EffectSettings& s, const Image& input) {
  const bool wanted = selectsColorClasses(s) ||
                      anyActive(s.shadeLayer, s.thresholdLayer, s.shadeThresholdLayer, s.stipple);
  // The selection compares three channels, so an input that is not RGB gets an empty one.
  if (!wanted || !input.isRgb()) return {};
  return selectRedDominantPixels(input.planes[0], input.planes[1], input.planes[2]);
}

void measureSelectedTones(const EffectSettings& s, const Image& input,
                          const PixelSelection& selection, AnalysisResults& values) {
  if (anyActive(s.thresholdLayer, s.shadeThresholdLayer, s.stipple)) {
    values.selectedStats = planeStats(selection, maxChannelPlane(input));
  }
  if (anyActive(s.shadeLayer, s.shadeThresholdLayer)) {
    values.selectedLumaStats = planeStatsHeld(selection, toLuma601Image(input));
  }
}

void measureLayerBlurs(const EffectSettings& s, const Image& input,
                       const std::optional<Image>& mainBlurred, AnalysisResults& values) {
  measureBase(s, input, mainBlurred, values);

  // Each shade layer has its own level and therefore its own grey and range. The activity test
  // must come first, as it guards the access to layer->level; an inactive layer keeps the default
  // range.
  const auto shadeRange = [&](const auto& layer) {
    ChannelRanges ranges{};
    if (isActive(layer) && isSelectiveMedian(layerBlurStage(s))) {
      measureBlurStage(*layerBlurStage(s), shadeGrey(input, layer->level, values), ranges, false);
    }
    // The grey has a single channel, so just the first range is used.
    return ranges[0];
  };
  values.shadeRanges = shadeRange(s.shadeLayer);
  values.shadeThresholdRanges = shadeRange(s.shadeThresholdLayer);
}

}  // namespace Oru
