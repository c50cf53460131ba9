#pragma once

#include "image/image.h"

namespace Oru {

// An "L" map in which the local background is white and darker detail keeps its darkness relative
// to it. `diagonal` = 1 averages in a second pass whose windows stand on their corners.
Image normalizeBackground(int radius, const Image& image, int diagonal);

}  // namespace Oru
