#pragma once

#include "image/plane.h"

namespace Oru {

// A mask that is 0 on a network of lines between the flat areas of a plane, and 255 elsewhere. A
// pixel is flat when its neighbours all differ from it by less than `flatTolerance`.
//
// Each of thinPasses - 1 passes widens the lines. They run in bands that do not see all of each
// other's changes, so near the seams the result depends on the worker count.
Plane flatAreaMask(int thinPasses, int flatTolerance, const Plane& plane);

}  // namespace Oru
