// Range-limited (sigma) filters: the mean or lower median of those values of a window that are
// within `threshold` of a centre value. That is the pixel itself, or with Ref the pixel of `ref`.
// A pixel for which no value qualifies becomes 0.
#pragma once

#include "filters/band_params.h"

namespace Oru {

Plane sigmaMean1DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                     Direction direction, Bands bands = {});
Plane sigmaMean2DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                     Bands bands = {});
Plane sigmaMedian1DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                       Direction direction, Bands bands = {});
Plane sigmaMedian2DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                       Bands bands = {});

inline Plane sigmaMean1D(int radius, const Plane& plane, int threshold, Direction direction,
                         Bands bands = {}) {
  return sigmaMean1DRef(radius, plane, plane, threshold, direction, bands);
}

inline Plane sigmaMean2D(int radius, const Plane& plane, int threshold, Bands bands = {}) {
  return sigmaMean2DRef(radius, plane, plane, threshold, bands);
}

// Separable passes alternate, starting with a vertical one.
inline Direction directionOfPass(int pass) {
  return pass % 2 == 0 ? Direction::Vertical : Direction::Horizontal;
}

}  // namespace Oru
