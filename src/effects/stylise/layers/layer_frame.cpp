/*
 * Supplies the layers' starting image and carries their results into the shared output. A layer's
 * mask goes through compositeLayerMask, which turns it into a full image, and then fadeIn, which
 * overwrites the output that the next layer sees.
 */
#include "effects/stylise/layers/layer_frame.h"

#include "effects/smoothing/blur_stage.h"
#include "filters/iterated_smoothing.h"
#include "image/compose.h"
#include "image/formulas.h"

namespace Oru {

Image makeLayerBase(const EffectSettings& settings, const AnalysisResults& values,
                    const Image& input, std::optional<Image> mainBlurred) {
  if (mainBlurred) return std::move(*mainBlurred);
  // The view shares the planes of `input`, which has to outlive the base.
  if (!settings.layerBlur || !layersReadBase(settings))
    return Image::viewOf(input.mode, input.planes);
  return applyBlurStage(*settings.layerBlur, input, values.layerRanges,
                        hasThresholdingLayer(settings));
}

Image LayerFrame::applyLayerBlur(Image grey, DeviationRanges range) const {
  const auto& stage = layerBlurStage(settings);
  return stage ? applyBlurStage(*stage, grey, {range}, false) : std::move(grey);
}

void LayerFrame::fadeIn(Image result, float fade) {
  // The blend is written into `result`: a fade of 0.25 leaves a quarter of the old output.
  if (fade > 0) blendImages(output, result, 1.0f - fade);
  copyPixels(std::move(result), output);
}

void LayerFrame::compositeLayerMask(Image mask, float soften, float fade) {
  Plane& crisp = mask.planes[0];
  if (ink().kind == LineColorKind::Black) {
    Image darkened = darkenComposite(output, mask, 1.0f);
    if (soften > 0)
      darkened = multiplyComposite(output, binomialSmoothIter8(1, crisp), darkened, soften);
    fadeIn(std::move(darkened), fade);
  } else {
    // `crisp` refers to the mask's own plane, so this softens the mask before painting. For black
    // ink the mask stays crisp and the blurred copy enters through a second composite.
    if (soften > 0) crisp.assign(fadeU8Eval(crisp, binomialSmoothIter8(1, crisp), soften));
    fadeIn(colorThroughMask(output, mask, ink()), fade);
  }
}

}  // namespace Oru
