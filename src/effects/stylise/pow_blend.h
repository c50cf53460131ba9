// Turns two background-normalised maps into a drawing: whatever is not white becomes a stroke, the
// darker the larger the exponents. Negative exponents count as 0.
#pragma once

#include "image/image.h"

namespace Oru {

// The drawing, as an "L" image.
Image powBlendDriver(const Image& mapA, const Image& mapB, float g1, float g2);

// The image with the drawing multiplied into its value: the HSV value of an "RGB" image, and the
// first plane of any other, which gives an "L" result. In bands the new value is rounded to a byte
// first, so a colour result can differ by one from that of a single worker.
Image powBlendColorDriver(const Image& image, const Image& mapA, const Image& mapB, float g1,
                          float g2);

}  // namespace Oru
