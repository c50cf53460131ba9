// Window filters the slow and obvious way.
#pragma once

#include <algorithm>
#include <numeric>

#include "tests/support/planes.h"

namespace Tests {

enum class Shape { Square, Diamond, Column, Row };

// Samples come out row by row, and the window is clipped at the plane's edges, not padded: radius
// 1 at the corner of a 3 x 3 plane gives 4 values for a square and 3 for a diamond. The 64-bit
// bounds keep y + r from overflowing when r is near the int limit.
template <class Sample>
std::vector<Sample> windowAt(const BasicPlane<Sample>& plane, int y, int x, std::int64_t r,
                             Shape shape = Shape::Square) {
  const std::int64_t ry = shape == Shape::Row ? 0 : r;
  const std::int64_t rx = shape == Shape::Column ? 0 : r;
  std::vector<Sample> values;
  for (auto wy = std::max<std::int64_t>(y - ry, 0); wy <= y + ry && wy < plane.rows(); ++wy) {
    for (auto wx = std::max<std::int64_t>(x - rx, 0); wx <= x + rx && wx < plane.cols(); ++wx) {
      if (shape != Shape::Diamond || std::abs(wy - y) + std::abs(wx - x) <= r)
        values.push_back(plane.row(static_cast<int>(wy))[wx]);
    }
  }
  return values;
}

inline bool isCorner(Extent extent, int y, int x, std::int64_t r) {
  return (y - r < 0 || y + r >= extent.rows) && (x - r < 0 || x + r >= extent.cols);
}

// With an even count, `lower` picks the smaller of the two middle values: of 4, index 1 and not 2.
// With an odd count both choices agree. nth_element reorders the values, so they are taken as a
// copy.
template <class Sample>
Sample medianOf(std::vector<Sample> values, bool lower) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + (values.size() - (lower ? 1 : 0)) / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

inline int medianAt(const Plane& plane, int y, int x, int r, Shape shape = Shape::Square) {
  return medianOf(windowAt(plane, y, x, r, shape), isCorner(extentOf(plane), y, x, r));
}

inline float meanDistance(const std::vector<std::uint8_t>& values, int from) {
  std::int64_t sum = 0;
  for (const int value : values) sum += std::abs(value - from);
  return static_cast<float>(sum) / static_cast<float>(values.size());
}

// Rounds to the nearest level from 0 to 255. NaN fails the comparison and gives 0, and the minimum
// comes before the cast so that infinity fits an int.
inline int guideOf(float sample) {
  return sample > 0 ? static_cast<int>(std::min(sample + 0.5f, 255.0f)) : 0;
}

inline double guidedMedianAt(const FloatPlane& input, int y, int x, int r) {
  std::vector<float> values = windowAt(input, y, x, r);
  for (float& value : values)
    value = std::isfinite(value) ? value : static_cast<float>(guideOf(value));
  if (isCorner(extentOf(input), y, x, r)) {
    // Only a window cut by both a row edge and a column edge gets here. Its lower median is
    // rounded to a multiple of 1/257, or falls through to the mean below if it lies outside 0 to
    // 255.
    const float median = medianOf(values, true);
    if (median >= 0 && median <= 255) return std::floor(median * 257 + 0.5f) * (1.0f / 257);
  }
  const int guide = guideOf(medianOf(values, false));
  // Only values with the median's guide enter the mean: 10.2, 10.4 and 30 have guide 10 and give
  // 10.3. The median itself always stays.
  std::erase_if(values, [&](float value) { return guideOf(value) != guide; });
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace Tests
