#pragma once

#include "image/plane.h"

namespace Oru {

// Grows every black pixel into an anti-aliased disc of radius + 1/3 pixels.
Plane discStamp(const Plane& plane, int radius, Bands bands = {});

}  // namespace Oru
