// The states of the window scan that count the levels of an 8-bit plane.
#pragma once

#include "filters/window.h"
#include "image/levels.h"

namespace Oru {

// Answers that concern a range of levels. Each is 0 when the window has no sample in the range.
class WindowHistogram {
 public:
  explicit WindowHistogram(const Plane& plane) : samples(plane.data()) {}

  void add(std::ptrdiff_t index) { ++counts[samples[index]]; }
  void remove(std::ptrdiff_t index) { --counts[samples[index]]; }

  // NaN when there is no sample.
  float mean(LevelRange range) const {
    std::int64_t sum = 0;
    for (int level = range.lo; level <= range.hi; ++level) {
      sum += std::int64_t{level} * counts[level];
    }
    return static_cast<float>(sum) / static_cast<float>(countIn(range));
  }

  std::uint8_t lowerMedian(LevelRange range) const {
    int toSkip = (countIn(range) - 1) / 2;
    for (int level = range.lo; level <= range.hi; ++level) {
      toSkip -= counts[level];
      if (toSkip < 0) return static_cast<std::uint8_t>(level);
    }
    return 0;
  }

  // The lowest of the most frequent levels.
  std::uint8_t mode(LevelRange range) const {
    int best = 0;
    int bestCount = 0;
    for (int level = range.lo; level <= range.hi; ++level) {
      if (counts[level] > bestCount) bestCount = counts[best = level];
    }
    return static_cast<std::uint8_t>(best);
  }

 private:
  int countIn(LevelRange range) const {
    int count = 0;
    for (int level = range.lo; level <= range.hi; ++level) count += counts[level];
    return count;
  }

  const std::uint8_t* samples;
  Histogram counts{};
};

// Answers about the whole window. They move a pivot level from where the last answer left it, which
// in a picture is seldom far.
class PivotHistogram {
 public:
  explicit PivotHistogram(const Plane& plane) : samples(plane.data()) {}

  void add(std::ptrdiff_t index) { tally(samples[index], 1); }
  void remove(std::ptrdiff_t index) { tally(samples[index], -1); }

  std::uint8_t selectMedian(bool isCorner) {
    const int rank = medianRank(all.count, isCorner);
    while (below.count > rank) lowerPivot();
    while (below.count + counts[pivot] <= rank) raisePivot();
    return static_cast<std::uint8_t>(pivot);
  }

  float meanDistanceFrom(int centre) {
    while (pivot > centre) lowerPivot();
    while (pivot < centre) raisePivot();
    const Total above{all.count - below.count, all.sum - below.sum};
    const std::int64_t distance =
        (above.sum - below.sum) - std::int64_t{centre} * (above.count - below.count);
    return static_cast<float>(distance) / static_cast<float>(all.count);
  }

 private:
  struct Total {
    int count = 0;
    std::int64_t sum = 0;

    void add(int level, int times) {
      count += times;
      sum += std::int64_t{level} * times;
    }
  };

  void tally(int level, int times) {
    counts[level] += times;
    all.add(level, times);
    below.add(level, times * static_cast<int>(level < pivot));
  }
  void lowerPivot() {
    --pivot;
    below.add(pivot, -counts[pivot]);
  }
  void raisePivot() {
    below.add(pivot, counts[pivot]);
    ++pivot;
  }

  const std::uint8_t* samples;
  Histogram counts{};
  int pivot = 0;
  Total all;
  Total below;  // of the samples under the pivot
};

}  // namespace Oru
