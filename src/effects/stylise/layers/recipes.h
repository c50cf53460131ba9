// The eight layers. Each draws over what the ones before it left in the frame's output.
#pragma once

#include "effects/stylise/layers/layer_frame.h"

namespace Oru {

void drawPowBlendLayer(const PowBlendLayerSettings& layer, LayerFrame& frame);
void drawShadeLayer(const ShadeLayerSettings& layer, LayerFrame& frame);
void drawFlatAreaLayer(const FlatAreaLayerSettings& layer, LayerFrame& frame);
void drawTwoToneLineLayer(const TwoToneLineLayerSettings& layer, LayerFrame& frame);
void drawThresholdLayer(const ThresholdLayerSettings& layer, LayerFrame& frame);
void drawShadeThresholdLayer(const ShadeThresholdLayerSettings& layer, LayerFrame& frame);
void drawLineArtLayer(const LineArtLayerSettings& layer, LayerFrame& frame);
void drawStippleLayer(const StippleLayerSettings& layer, LayerFrame& frame);

// The grey that the two shade layers start from: the input with its typical tone moved to a level
// that falls as `level` rises.
Image shadeGrey(const Image& input, float level, const AnalysisResults& values);

}  // namespace Oru
