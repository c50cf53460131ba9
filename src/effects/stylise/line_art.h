#pragma once

#include "image/image.h"

namespace Oru {

// An "L" drawing of 0 and 255: the brightest channel of an "RGB" image, or the first plane of any
// other, against a smoothed copy of itself, which is a median for `smoothKind` 0 and binomial
// otherwise. `gain` pulls that local threshold toward `level`. Straight runs one pixel wide are
// removed.
Image lineArtThreshold(int smoothKind, int radius, const Image& image, float level, float gain);

}  // namespace Oru
