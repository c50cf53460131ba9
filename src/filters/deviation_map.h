#pragma once

#include <functional>
#include <span>

#include "filters/window.h"

namespace Oru {

// out[i] = function(deviations[i]), for a costly function such as a power. The two may be the same
// memory. The deviations are those of `window`, perhaps shifted by a constant, and lie in 0..256.
void mapDeviations(std::span<const float> deviations, Window window, float* out,
                   const std::function<float(float)>& function);

}  // namespace Oru
