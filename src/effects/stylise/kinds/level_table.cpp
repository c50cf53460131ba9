/*
 * Builds and applies posterize tables: ascending thresholds that split the byte range, with one
 * value for each interval. The two builders differ just in how they place thresholds, and both
 * leave the means to withMeans. Repeated thresholds are allowed and stand for empty intervals,
 * which keeps the number of values fixed by the number of levels.
 */
#include "effects/stylise/kinds/level_table.h"

#include "host/exceptions.h"
#include "image/formulas.h"

namespace Oru {
namespace {

constexpr int kTopLevel = kLevelCount - 1;

// By now every byte has an interval of its own, and further intervals would all be empty.
constexpr int kMostIntervals = 1024;

// After a repeated threshold the lowest level exceeds the highest: with {99, 99}, interval 1 runs
// from 100 to 99 and is empty.
int lowestOf(const std::vector<int>& thresholds, std::size_t interval) {
  return interval == 0 ? 0 : thresholds[interval - 1] + 1;
}

int highestOf(const std::vector<int>& thresholds, std::size_t interval) {
  return interval < thresholds.size() ? thresholds[interval] : kTopLevel;
}

LevelTable withMeans(const Histogram& histogram, std::vector<int> thresholds) {
  std::vector<int> values;
  for (std::size_t interval = 0; interval <= thresholds.size(); ++interval) {
    Histogram inside{};
    for (int level = lowestOf(thresholds, interval); level <= highestOf(thresholds, interval);
         ++level) {
      inside[level] = histogram[level];
    }
    const float mean = meanOver(inside, std::identity());
    // An interval without samples has a NaN mean, which lround can't convert, so it's stored as 0.
    values.push_back(std::isnan(mean) ? 0 : static_cast<int>(std::lround(mean)));
  }
  return {std::move(thresholds), std::move(values)};
}

}  // namespace

LevelTable equalPopulationTable(const Histogram& histogram, int levels) {
  const int population = std::accumulate(histogram.begin(), histogram.end(), 0);
  const long target = std::lround(toF32Eval(population) / toF32Eval(levels));
  // Thresholds that the loop never reaches stay at the top level and leave empty intervals at the
  // end.
  std::vector<int> thresholds(std::min(levels, kMostIntervals) - 1, kTopLevel);
  auto next = thresholds.begin();
  for (int level = 0, count = 0; level < kLevelCount && next != thresholds.end(); ++level) {
    count += histogram[level];
    if (count < target) continue;
    *next++ = level;
    // The surplus over the target is dropped. With 100 samples, 4 levels and counts of 60, 30 and
    // 10 at levels 10, 20 and 30, the target is 25 and the thresholds become 10, 20 and 255.
    count = 0;
  }
  return withMeans(histogram, std::move(thresholds));
}

LevelTable evenTable(const Histogram& histogram, int levels, Spacing spacing) {
  levels = std::min(levels, kMostIntervals);
  std::vector<int> thresholds;
  for (int k = 1; k < levels; ++k) {
    // Four levels give 63.75, 127.5 and 191.25, rounded to 64, 128 and 191.
    const float scaled = toF32Eval(k) * kWhite;
    const float threshold = spacing == Spacing::ByDivision
                                ? scaled / toF32Eval(levels)
                                : divConstF32Eval(scaled, toF32Eval(levels));
    thresholds.push_back(static_cast<int>(std::lround(threshold)));
  }
  return withMeans(histogram, std::move(thresholds));
}

void applyLevelTable(Plane& plane, const std::vector<int>& thresholds,
                     const std::vector<int>& values) {
  if (!isLevelTable(thresholds, values)) {
    throw Exception("the posterize tables were not measured with these settings");
  }
  Plane byLevel(1, kLevelCount);
  std::size_t interval = 0;
  for (int level = 0; level < kLevelCount; ++level) {
    while (level > highestOf(thresholds, interval)) ++interval;
    const int middle = (lowestOf(thresholds, interval) + highestOf(thresholds, interval)) / 2;
    // Intervals after the first start at 1 or higher, so a mean of 0 there can only mean empty. In
    // the first interval 0 may be a real mean and is kept.
    const bool wasEmpty = interval > 0 && values[interval] == 0;
    byLevel(0, level) = static_cast<std::uint8_t>(wasEmpty ? middle : values[interval]);
  }
  lookUp(byLevel, plane.samples(), plane.data());
}

}  // namespace Oru
