#pragma once

#include "image/image.h"

namespace Oru {

// Dilations and erosions of the luma, each followed by a box mean. `balance` 0 dilates first and 1
// erodes first; other values mix or extrapolate the two. `strength` 1 keeps the result and 0 the
// unfiltered luma.
Image morphSmooth(int radius, const Image& image, float balance, float strength);

}  // namespace Oru
