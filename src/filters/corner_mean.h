// For each pixel, the mean of `values` at the four corners of its window, clamped into the plane.
// A corner weighs 1 / deviation^exponent, so the calmest one dominates. Deviations are in 1..256.
#pragma once

#include "image/plane.h"

namespace Oru {

FloatPlane cornerWeightedMeanSquare(int radius, float exponent, const Plane& values,
                                    const FloatPlane& deviations);
FloatPlane cornerWeightedMeanDiamond(int radius, float exponent, const Plane& values,
                                     const FloatPlane& deviations);

}  // namespace Oru
