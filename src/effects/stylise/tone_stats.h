// Measurements that let a stage place its thresholds relative to the tones of the frame.
#pragma once

#include <vector>

#include "effects/analysis_results.h"
#include "image/image.h"

namespace Oru {

// Numbers of samples, row * width + column, in ascending order.
using PixelSelection = std::vector<int>;

// The pixels of a warm, fairly bright colour, such as skin.
PixelSelection selectRedDominantPixels(const Plane& red, const Plane& green, const Plane& blue);

// About the lower median of the selected samples. Without a selection, about the rounded mean of
// the whole plane; a dark plane then gives {100, 0}.
ToneStats planeStats(const PixelSelection& selection, const Plane& plane);

inline ToneStats planeStatsHeld(const PixelSelection& selection, const Image& image) {
  return planeStats(selection, image.planes[0]);
}

// The mean distance of the BT.601 luma from its own mean, each distance rounded.
float measureLumaDeviation(const Image& image);

}  // namespace Oru
