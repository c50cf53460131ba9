#pragma once

#include <bit>
#include <limits>
#include <span>
#include <vector>

#include "filters/window.h"

namespace Oru {

// out[i] = function(deviations[i]), for a costly function such as a power. The two may be the same
// memory. Deviations are finite and in 0..256.
//
// A deviation is a whole sum over the window's area, perhaps shifted by a constant, so a frame has
// few different ones. Each result is remembered under that sum and computed about once.
template <class Function>
void mapDeviations(std::span<const float> deviations, Window window, float* out,
                   Function function) {
  constexpr std::size_t kMaxEntries = std::size_t{1} << 16;
  struct Entry {
    float deviation = std::numeric_limits<float>::quiet_NaN();
    float result = 0;
  };
  std::vector<Entry> known(std::bit_ceil(std::min(deviations.size(), kMaxEntries)));
  const std::size_t lastEntry = known.size() - 1;
  const auto toSum = static_cast<float>(std::min(window.area(), double{kMaxEntries}));

  for (const float deviation : deviations) {
    Entry& entry = known[static_cast<int>(deviation * toSum + 0.25f) & lastEntry];
    if (entry.deviation != deviation) entry = {deviation, function(deviation)};
    *out++ = entry.result;
  }
}

}  // namespace Oru
