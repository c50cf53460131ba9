// The selective median blur of float samples on the scale 0..255. It ranks an 8-bit copy, but
// smooths and blends in float. An "HSV" image is taken as RGB and filtered on its luma.
#pragma once

#include "filters/deviation.h"
#include "image/image.h"

namespace Oru {

FloatImage selectiveMedianFloat(DeviationRanges stored, float strength, int radius,
                                int smoothRadius, const FloatImage& image);

// Stores the range that the blur would measure, unless `strength` leaves the blur off.
void measureSelectiveMedianFloat(DeviationRanges& range, float strength, int radius,
                                 const FloatImage& image);

}  // namespace Oru
