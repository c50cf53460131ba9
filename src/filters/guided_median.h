#pragma once

#include "filters/band_params.h"

namespace Oru {

// A median at float precision. `guide` is `input` rounded and saturated to bytes; each pixel
// becomes the mean of those input samples of its window whose guide value is the window's median.
// Corner pixels instead take the median of the input in steps of 1/257, unless it lies beyond
// 0..255: then they follow the rule of the others.
//
// A sample that is not finite counts as its guide value.
FloatPlane guidedMedianFilter(int radius, const FloatPlane& input, const Plane& guide,
                              Bands bands = {});

}  // namespace Oru
