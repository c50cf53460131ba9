#pragma once

#include "image/image.h"

namespace Oru {

// Passes of the mode filter on the luma, closed by a median and a light blur.
Image modeSmooth(int radius, int iterations, const Image& image, float amount);

}  // namespace Oru
