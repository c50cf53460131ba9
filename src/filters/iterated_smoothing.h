// Repeated three-tap smoothing in single precision: down the columns, along the rows, and then a
// two-tap rule on the borders. A pass count of 0 or less makes no pass.
#pragma once

#include "filters/band_params.h"

namespace Oru {

// 1 1 1, and 1 1 on the borders.
FloatPlane boxSmoothIter(int passes, const FloatPlane& plane);
Plane boxSmoothIter8(int passes, const Plane& plane);

// 1 2 1, and 2 1 on the borders.
Plane binomialSmoothIter8(int passes, const Plane& plane, Bands bands = {});

// 1 0 1; the borders repeat their inner neighbours.
Plane neighbourAverageIter(int passes, const Plane& plane, Bands bands = {});

}  // namespace Oru
