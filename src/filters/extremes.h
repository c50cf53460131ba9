// Grey dilation and erosion: the largest or smallest value of each pixel's square window.
#pragma once

#include "filters/band_params.h"

namespace Oru {

Plane maxFilter(int radius, const Plane& plane, Bands bands = {});
Plane minFilter(int radius, const Plane& plane, Bands bands = {});

}  // namespace Oru
