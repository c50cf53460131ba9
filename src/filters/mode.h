// The most frequent value of each pixel's square window, the lowest on a tie.
#pragma once

#include "filters/band_params.h"

namespace Oru {

Plane modeFilter(int radius, const Plane& plane, Bands bands = {});

// Counts only the values of `data` within `tolerance` of the pixel of `ref`; 0 when there are none.
Plane toleranceModeFilter(int radius, const Plane& ref, const Plane& data, int tolerance,
                          Bands bands = {});

}  // namespace Oru
