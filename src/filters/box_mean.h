#pragma once

#include "filters/band_params.h"

namespace Oru {

// The rounded mean of each pixel's square window.
Plane boxMeanFilter(int radius, const Plane& plane, Bands bands = {});

}  // namespace Oru
