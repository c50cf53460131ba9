// Two ways to sharpen the luma before the rank core levels its flat areas. A `sharpen` or a `gain`
// of 1 changes nothing.
#pragma once

#include "image/image.h"

namespace Oru {

// Sharpens against the 3 x 3 neighbours.
Image rankSmoothLuma(int radius, const Image& image, float sharpen, float gain);
Image rankSmoothLumaSupersampled(int radius, const Image& image, float sharpen, float gain);

// Sharpens against a median of `preRadius`.
Image medianSmooth(int preRadius, int radius, const Image& image, float sharpen, float gain);
Image medianSmoothSupersampled(int preRadius, int radius, const Image& image, float sharpen,
                               float gain);

}  // namespace Oru
