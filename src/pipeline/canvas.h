// The working image, as the render and the analysis both start it.
#pragma once

#include "effects/activity.h"
#include "image/compose.h"

namespace Oru {

// "RGB" for a colour frame, and for a grey one that gets coloured ink.
bool needsColorCanvas(const EffectSettings& settings);

// A blank image of the input's size.
Image makeOutputCanvas(const EffectSettings& settings, const Image& input);

// Starts the canvas with blur(*settings.mainBlur, perChannel), or with the input if there is no
// main blur. Returns the blurred image if the layers will reuse it.
template <class Blur>
std::optional<Image> runMainBlur(const EffectSettings& settings, const Image& input, Image& canvas,
                                 Blur blur) {
  if (!settings.mainBlur) {
    copyPixels(input, canvas);
    return std::nullopt;
  }
  Image blurred = blur(*settings.mainBlur, blursMainPerChannel(settings));
  if (layersReuseMainBlur(settings)) {
    copyPixels(blurred, canvas);
    return blurred;
  }
  copyPixels(std::move(blurred), canvas);
  return std::nullopt;
}

}  // namespace Oru
