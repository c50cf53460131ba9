// What all eight layers share: the images they start from and the way their ink reaches the output.
#pragma once

#include "effects/activity.h"
#include "effects/analysis_results.h"
#include "effects/stylise/composite.h"

namespace Oru {

// The image that most layers draw from: the main blur's result, the layer blur of the input, or a
// view of the input itself. `mainBlurred` is there if the layers reuse it.
Image makeLayerBase(const EffectSettings& settings, const AnalysisResults& values,
                    const Image& input, std::optional<Image> mainBlurred);

struct LayerFrame {
  const EffectSettings& settings;
  const AnalysisResults& values;
  const Image& input;
  const Image& base;
  std::optional<Plane> effectLuma;  // there if the flat-area layer reuses the effect's result
  Image& output;

  Ink ink() const { return Ink(settings.lineColor); }

  // A grey image through the layers' blur, if they have one.
  Image applyLayerBlur(Image grey, DeviationRanges range) const;

  // The output takes a layer's result, keeping `fade` of itself.
  void fadeIn(Image result, float fade);

  // Black ink darkens the output through the mask; any other is painted.
  void compositeLayerMask(Image mask, float soften, float fade);
};

}  // namespace Oru
