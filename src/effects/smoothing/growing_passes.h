// Effects whose passes filter the luma with a radius and a range that both grow by one each time.
// The range is always taken about the unfiltered pixel, so no pass moves a pixel far.
#pragma once

#include "image/image.h"

namespace Oru {

Image sigmaMedianLuma(int radius, int threshold, int passes, const Image& image, float amount);
Image sigmaMedianLumaSeparable(int radius, int threshold, int passes, const Image& image,
                               float amount);

Image toleranceModeSmooth(int radius, int tolerance, int iterations, const Image& image,
                          float amount);
Plane toleranceModeLumaPlane(int radius, int tolerance, int iterations, const Image& image);

// A block's first radius: a single pass of radius 0 would do nothing, so it gets 1.
inline int toleranceModeRadius(const auto& block) {
  return block.radius == 0 && block.iterations == 1 ? 1 : block.radius;
}

}  // namespace Oru
