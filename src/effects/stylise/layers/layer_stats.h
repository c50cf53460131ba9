// The analysis values that the layers read.
#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "effects/stylise/tone_stats.h"

namespace Oru {

// The red-dominant pixels of the input if any stage asks for them, otherwise none.
PixelSelection selectReferencePixels(const EffectSettings& settings, const Image& input);

// selectedStats and selectedLumaStats.
void measureSelectedTones(const EffectSettings& settings, const Image& input,
                          const PixelSelection& selection, AnalysisResults& values);

// lumaDeviation and the ranges of the layers' blurs, once the tones are known. `mainBlurred` is
// there if the layers reuse it.
void measureLayerBlurs(const EffectSettings& settings, const Image& input,
                       const std::optional<Image>& mainBlurred, AnalysisResults& values);

}  // namespace Oru
