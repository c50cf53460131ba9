// The median of each pixel's window; medianRank says which sample that is for an even count.
// Like all window filters, these need a radius of 0 or more and give the same plane in any bands.
#pragma once

#include "filters/band_params.h"

namespace Oru {

Plane medianFilter(int radius, const Plane& plane, Bands bands = {});
Plane diamondMedianFilter(int radius, const Plane& plane, Bands bands = {});

void medianBandWorker(const BandParams& params, Rows rows);

}  // namespace Oru
