#pragma once

#include <vector>

#include "image/levels.h"

namespace Oru {

// Cuts 0..255 into intervals and gives each one value: the rounded mean of the frame's samples in
// it, or 0 if there were none.
struct LevelTable {
  std::vector<int> thresholds;  // the last level of each interval but the last
  std::vector<int> values;
};

// `levels` is at least 2.
LevelTable equalPopulationTable(const Histogram& histogram, int levels);

// From 82 levels on, the two forms round a few thresholds differently.
enum class Spacing { ByDivision, ByReciprocal };
LevelTable evenTable(const Histogram& histogram, int levels, Spacing spacing);

// Whether the two make a table: an empty pair is one that was never measured.
inline bool isLevelTable(const std::vector<int>& thresholds, const std::vector<int>& values) {
  return values.size() == thresholds.size() + 1;
}

// A sample in an interval that was empty when the table was made takes the middle of the interval.
void applyLevelTable(Plane& plane, const std::vector<int>& thresholds,
                     const std::vector<int>& values);

}  // namespace Oru
