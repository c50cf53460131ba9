// The local mean absolute deviation: how far, on average, the samples of a pixel's window lie from
// the value of `centre` at that pixel.
#pragma once

#include "filters/band_params.h"

namespace Oru {

FloatPlane localDeviationSquare(int radius, const Plane& plane, const Plane& centre,
                                Bands bands = {});
FloatPlane localDeviationDiamond(int radius, const Plane& plane, const Plane& centre,
                                 Bands bands = {});

// The smallest and the largest deviation of a plane.
struct DeviationRanges {
  float lo;
  float hi;
};

// Of an empty plane, {FLT_MAX, 0}.
DeviationRanges measureDeviationRange(const FloatPlane& deviation);

}  // namespace Oru
