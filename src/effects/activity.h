// Which stages a set of settings runs. The render, the analysis, the margin query and the settings
// check all ask here.
#pragma once

#include "effects/settings.h"

namespace Oru {

// A fade that is not a number leaves the block off.
template <class Block>
bool isActive(const std::optional<Block>& block) {
  return block && block->fade < 1.0f;
}

template <class... Blocks>
bool anyActive(const Blocks&... blocks) {
  return (isActive(blocks) || ...);
}

// The layers that cut the brightest channel in two, and so want their base blurred per channel.
inline bool hasThresholdingLayer(const EffectSettings& s) {
  return anyActive(s.thresholdLayer, s.shadeThresholdLayer, s.lineArtLayer);
}

inline bool wantsFlatColor(const EffectSettings& s) {
  const auto wants = [](const auto& layer) { return isActive(layer) && layer->flatColor; };
  return wants(s.thresholdLayer) || wants(s.shadeThresholdLayer) || wants(s.lineArtLayer);
}

// A colour frame is then painted at full value instead of being lightened and given its effect.
inline bool isFlatColorCase(const EffectSettings& s) {
  return s.planes.grayPlane == nullptr && wantsFlatColor(s);
}

inline EffectKind effectKindThatRuns(const EffectSettings& s) {
  return isFlatColorCase(s) ? EffectKind::NoEffect : s.effectKind;
}

inline bool selectsColorClasses(const EffectSettings& s) {
  return s.effectKind == EffectKind::ColorClasses && s.colorClassEffect &&
         s.colorClassEffect->strength > 0;
}

// The colour classes do their own lightening.
inline bool runsLighten(const EffectSettings& s) {
  return s.lighten > 0 && !isFlatColorCase(s) && !selectsColorClasses(s);
}

inline bool blursMainPerChannel(const EffectSettings& s) {
  const bool quantises = selectsColorClasses(s) || s.effectKind == EffectKind::Posterize;
  return (quantises && !wantsFlatColor(s)) || (s.layersUseMainBlur && hasThresholdingLayer(s));
}

inline bool layersReuseMainBlur(const EffectSettings& s) {
  return s.layersUseMainBlur && s.mainBlur;
}

inline const std::optional<BlurStage>& layerBlurStage(const EffectSettings& s) {
  return layersReuseMainBlur(s) ? s.mainBlur : s.layerBlur;
}

inline bool flatAreaReusesEffect(const EffectSettings& s) {
  return isActive(s.flatAreaLayer) && s.flatAreaLayer->useKindResult &&
         effectKindThatRuns(s) == EffectKind::ToleranceMode;
}

// Whether the render needs the layers' base image.
inline bool layersReadBase(const EffectSettings& s) {
  return hasThresholdingLayer(s) || anyActive(s.powBlendLayer, s.twoToneLineLayer, s.stipple) ||
         (isActive(s.flatAreaLayer) && !flatAreaReusesEffect(s));
}

// The analysis and the margin take a flat-area layer's useKindResult at its word, whatever the
// kind.
inline bool layersAskForBase(const EffectSettings& s) {
  return hasThresholdingLayer(s) || anyActive(s.powBlendLayer, s.twoToneLineLayer, s.stipple) ||
         (isActive(s.flatAreaLayer) && !s.flatAreaLayer->useKindResult);
}

}  // namespace Oru
