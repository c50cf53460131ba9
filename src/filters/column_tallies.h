// What the column scan counts. A tally says what one sample adds to each of its counters.
//
// Dense counters concern every sample. A tally that is segmented also has, for each run of 16
// levels, 16 fine counters that concern only the samples in that segment.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Oru {

inline constexpr int kSegmentSize = 16;
inline constexpr int kSegmentCount = 16;

// How many samples have each level.
struct LevelTally {
  using Counter = std::uint8_t;  // the narrowest that is of use
  static constexpr int kDenseSize = 256;
  static constexpr bool kSegmented = false;
  static constexpr int dense(int level, int k) { return level == k; }
};

// How many have each level or a lower one.
struct CumulativeTally : LevelTally {
  static constexpr int dense(int level, int k) { return level <= k; }
};

// How many lie below each segment, and within it up to each level.
struct RankTally {
  using Counter = std::uint8_t;
  static constexpr int kDenseSize = kSegmentCount;
  static constexpr bool kSegmented = true;
  static constexpr int dense(int level, int k) { return level < k * kSegmentSize; }
  static constexpr int fine(int level, int k) { return level % kSegmentSize <= k; }
};

// How many lie below each segment, and then their distances from its first level; within it, how
// far they lie below each level.
struct DistanceTally {
  using Counter = std::uint16_t;
  static constexpr int kDenseSize = 2 * kSegmentCount;
  static constexpr bool kSegmented = true;
  static constexpr int dense(int level, int k) {
    const int beyond = level - k % kSegmentCount * kSegmentSize;
    return k < kSegmentCount ? beyond < 0 : std::max(beyond, -beyond);
  }
  static constexpr int fine(int level, int k) { return std::max(k - level % kSegmentSize, 0); }
};

// A tally as a table: a row of counters for each level.
template <class Counter, int kSize, int (*entry)(int, int)>
alignas(64) inline constexpr auto kTallyTable = [] {
  std::array<std::array<Counter, kSize>, 256> table{};
  for (int level = 0; level < 256; ++level) {
    Counter* row = table[level].data();
    for (int k = 0; k < kSize; ++k) row[k] = static_cast<Counter>(entry(level, k));
  }
  return table;
}();

}  // namespace Oru
