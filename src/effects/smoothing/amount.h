#pragma once

#include "image/formulas.h"

namespace Oru {

// The amount step: the unfiltered plane at 0, the filtered one at 1, and further from the
// unfiltered one above 1.
inline Plane applyAmount(const Plane& unfiltered, Plane filtered, float amount) {
  if (amount == 1.0f) return filtered;
  if (amount < 1.0f) return fadeU8Eval(unfiltered, filtered, amount);
  return roundToU8Eval(clampToLevelsEval(extrapolateEval(unfiltered, filtered, amount)));
}

}  // namespace Oru
