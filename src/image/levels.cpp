/*
 * Counts the levels of a plane and finds the median from the counts alone, without sorting.
 */
#include "image/levels.h"

namespace Oru {

Histogram histogramOf(const Plane& plane) {
  Histogram histogram{};
  for (const std::uint8_t level : plane.samples()) ++histogram[level];
  return histogram;
}

std::uint8_t medianOfBytes(const Histogram& histogram) {
  // Four bytes give (4 - 1) / 2 = 1 to skip, so the second smallest is the median.
  int toSkip = (std::accumulate(histogram.begin(), histogram.end(), 0) - 1) / 2;
  for (int level = 0; level < kLevelCount; ++level) {
    toSkip -= histogram[level];
    if (toSkip < 0) return static_cast<std::uint8_t>(level);
  }
  return 0;
}

}  // namespace Oru
