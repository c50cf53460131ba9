#pragma once

#include "image/plane.h"

namespace Oru {

// strength * sample - (strength - 1) * the mean of its neighbours in the plane, unclamped. Strength
// 1 changes nothing and 0 gives that mean.
FloatPlane sharpen3x3(float strength, const FloatPlane& plane);

}  // namespace Oru
