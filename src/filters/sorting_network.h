// Batcher's odd-even merge sort as a list of comparisons, made at compile time.
#pragma once

#include <algorithm>
#include <array>

namespace Oru {

// Puts the smaller of two values at `low` and the larger at `high`.
struct Comparator {
  int low;
  int high;
};

template <class Visit>
constexpr void forEachComparator(int size, Visit visit) {
  for (int sorted = 1; sorted < size; sorted *= 2) {  // the length of the runs being merged
    for (int gap = sorted; gap >= 1; gap /= 2) {
      for (int start = gap % sorted; start + gap < size; start += 2 * gap) {
        for (int low = start; low < std::min(start + gap, size - gap); ++low) {
          if (low / (2 * sorted) == (low + gap) / (2 * sorted)) visit(Comparator{low, low + gap});
        }
      }
    }
  }
}

constexpr int comparatorCount(int size) {
  int count = 0;
  forEachComparator(size, [&](Comparator) { ++count; });
  return count;
}

template <int kSize>
inline constexpr auto kSortingNetwork = [] {
  std::array<Comparator, comparatorCount(kSize)> network{};
  auto next = network.begin();
  forEachComparator(kSize, [&](Comparator comparator) { *next++ = comparator; });
  return network;
}();

}  // namespace Oru
