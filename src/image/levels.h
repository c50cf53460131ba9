// Shortcuts that come from a byte having only 256 values.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>

#include "image/plane.h"

namespace Oru {

inline constexpr int kLevelCount = 256;

// The row 0, 1, ..., 255. Run through any chain of per-element operations, it becomes a table of
// that chain for lookUp, with the very same results.
inline Plane allLevels() {
  Plane levels(1, kLevelCount);
  std::iota(levels.data(), levels.data() + kLevelCount, std::uint8_t{0});
  return levels;
}

template <class Sample>
void lookUp(const BasicPlane<Sample>& table, std::span<const std::uint8_t> in, Sample* out) {
  std::ranges::transform(in, out, [entries = table.data()](auto level) { return entries[level]; });
}

template <class Sample>
BasicPlane<Sample> lookUp(const BasicPlane<Sample>& table, const Plane& plane) {
  BasicPlane<Sample> result(plane.rows(), plane.cols());
  lookUp(table, plane.samples(), result.data());
  return result;
}

// How often each level occurs.
using Histogram = std::array<int, kLevelCount>;

Histogram histogramOf(const Plane& plane);

// The lower median of the counted bytes; 0 when there are none.
std::uint8_t medianOfBytes(const Histogram& histogram);

// The mean of value(level) over the counted bytes: summed exactly, then divided in single
// precision. NaN when there are none.
template <class Value>
float meanOver(const Histogram& histogram, Value value) {
  std::int64_t sum = 0;
  int count = 0;
  for (int level = 0; level < kLevelCount; ++level) {
    sum += std::int64_t{histogram[level]} * value(level);
    count += histogram[level];
  }
  return static_cast<float>(sum) / static_cast<float>(count);
}

}  // namespace Oru
