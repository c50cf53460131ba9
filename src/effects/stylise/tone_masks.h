// "L" masks of 0 and 255 that split a frame at a tone; 255 is the bright side.
#pragma once

#include "image/image.h"

namespace Oru {

// A frame without any spread of tones is given a typical one.
inline float spreadOrDefault(float spread) {
  return spread == 0 || std::isnan(spread) ? 15 : spread;
}

// A threshold between two levels, `spreads` from the centre tone, that always leaves the two
// darkest levels below and the two brightest above.
float toneThreshold(float centre, float spread, float spreads);

// Splits the brightest channel of an "RGB" image, or the first plane of any other, at
// toneThreshold.
Image toneThresholdMask(const Image& image, float centre, float spread, float spreads);

// Splits the first plane at `level`, after gamma g and a soft light with itself.
Image gammaSoftLightMask(const Image& image, float g, float level);

}  // namespace Oru
