#include "pipeline/canvas.h"

#include "effects/stylise/composite.h"

namespace Oru {
namespace {

// A layer with a fade above 1 is not drawn, but still has its say in the canvas.
template <class... Blocks>
bool anyClaimsCanvas(const Blocks&... layers) {
  return ((layers && (layers->fade < 1.0f || layers->fade > 1.0f)) || ...);
}

}  // namespace

bool needsColorCanvas(const EffectSettings& s) {
  if (s.planes.grayPlane == nullptr) return true;
  if (Ink(s.lineColor).kind == LineColorKind::Color) {
    return isActive(s.flatAreaLayer) ||
           anyClaimsCanvas(s.powBlendLayer, s.shadeLayer, s.thresholdLayer, s.shadeThresholdLayer,
                           s.lineArtLayer, s.twoToneLineLayer, s.stipple);
  }
  if (!anyClaimsCanvas(s.twoToneLineLayer)) return false;
  const RgbColor& light = s.twoToneLineLayer->lightColor;
  return light[0] != light[1] || light[0] != light[2];
}

Image makeOutputCanvas(const EffectSettings& settings, const Image& input) {
  if (needsColorCanvas(settings)) return {"RGB", input.width, input.height};
  return makeImageLike(input, input.height, input.width);
}

}  // namespace Oru
