#pragma once

#include "effects/settings.h"
#include "image/image.h"

namespace Oru {

// Round dots that grow as the plane darkens, on a cell of 2 to 32 pixels. The origin is added to
// every position, so tiles of one frame meet. The result is 0 or 255, except at the dots' edges
// when supersampled.
Plane halftoneScreen(const Plane& plane, float degrees, int cell, bool supersample, int originY,
                     int originX, Bands bands = {});

// Screens each channel at its own angle, then fades.
Image applyHalftone(const HalftoneSettings& block, const Image& image);

}  // namespace Oru
