/*
 * Computes medians, mean deviations and modes of square windows from tallies that the column scan
 * maintains. Each answer type names the tally it needs, and scanColumns calls it with the window
 * and the pixel to fill. The kernels are compiled once for each instruction set, and the plain
 * functions at the end choose among them at run time.
 */
#include "filters/column_kernels.h"

#include <numeric>

#undef HWY_TARGET_INCLUDE
// Must name this very file, since foreach_target.h includes it again for each target. The scan
// header comes after it so that it too is compiled for each one.
#define HWY_TARGET_INCLUDE "filters/column_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "filters/column_scan-inl.h"

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {

// The level at a rank is the number of cumulative counters that have not passed it: first of the
// segments, then within one.
struct MedianAnswer {
  using Tally = RankTally;
  std::uint8_t* out;

  HWY_INLINE void operator()(auto& window, WindowPixel pixel) const {
    const int rank = medianRank(pixel.count, pixel.isCorner);
    // The dense counters hold the samples below each segment, so the first is 0 and the result is
    // at least 0. With rank 4 and counters 0, 3, 9, two are at most 4, so segment 1 is searched
    // for rank 1.
    const int segment = window.dense.countAtMost(rank) - 1;
    const int offset = window.segment(segment).countAtMost(rank - window.dense[segment]);
    out[pixel.index] = static_cast<std::uint8_t>(segment * kSegmentSize + offset);
  }
};

// Start from the distances to the segment's first level. Moving up to the centre takes it away from
// the samples below and toward all others; the fine counter makes up for those that it passes.
struct DeviationAnswer {
  using Tally = DistanceTally;
  const std::uint8_t* centre;
  float* out;

  HWY_INLINE void operator()(auto& window, WindowPixel pixel) const {
    const int segment = centre[pixel.index] / kSegmentSize;
    const int offset = centre[pixel.index] % kSegmentSize;
    const std::int64_t below = window.dense[segment];
    const std::int64_t fromFirst = window.dense[kSegmentCount + segment];
    const std::int64_t passed = window.segment(segment)[offset];
    // The fine counter is a sum of distances, not a number of samples. Take samples 1 below the
    // first level and 1 and 4 above it, with offset 3: fromFirst is 6, below is 1 and passed is 2,
    // so 6 + 3 * (2 - 3) + 2 * 2 = 7, which matches 4 + 2 + 1.
    const std::int64_t distance = fromFirst + offset * (2 * below - pixel.count) + 2 * passed;
    out[pixel.index] = static_cast<float>(distance) / static_cast<float>(pixel.count);
  }
};

struct RangeAnswer {
  const std::uint8_t* ref;
  int threshold;
  std::uint8_t* out;
};

struct SigmaMedianAnswer : RangeAnswer {
  using Tally = CumulativeTally;

  HWY_INLINE void operator()(auto& window, WindowPixel pixel) const {
    const LevelRange range(ref[pixel.index], threshold);
    // Counts the samples below the range. For lo 0 the index is held at 0 and the factor clears
    // the result, as no level lies below.
    const int first = window.dense[std::max(range.lo - 1, 0)] * int{range.lo > 0};
    const int end = window.dense[range.hi];
    // Samples in range have ranks first to end - 1, and the lower middle one is sought. With first
    // 3 and end 7 that is rank 4; the number of levels whose cumulative count is at most 4 is the
    // median itself.
    out[pixel.index] = end > first ? window.dense.countAtMost((first + end - 1) / 2) : 0;
  }
};

// Aligned because hn::Load requires an aligned address.
template <class Count>
alignas(64) constexpr auto kLevels = [] {
  std::array<Count, 256> levels{};
  std::iota(levels.begin(), levels.end(), Count{0});
  return levels;
}();

// Each count is joined with the complement of its level, so the largest pair is the lowest mode.
struct ModeAnswer : RangeAnswer {
  using Tally = LevelTally;

  template <class Counter, class Count>
  HWY_INLINE void operator()(SlidingWindow<Tally, Counter, Count>& window,
                             WindowPixel pixel) const {
    const typename decltype(window.dense)::Tag tag;
    const LevelRange range(ref[pixel.index], threshold);
    const auto lo = hn::Set(tag, static_cast<Count>(range.lo));
    const auto spread = hn::Set(tag, static_cast<Count>(range.hi - range.lo));

    using Pairs = decltype(hn::ZipLower(lo, lo));
    const hn::DFromV<Pairs> pairTag;
    Pairs best = hn::Zero(pairTag);
    window.dense.forEach([&](auto counts, int first) HWY_ATTR {
      const auto levels = hn::Load(tag, kLevels<Count>.data() + first);
      // One unsigned comparison tests both ends of the range. For 10 to 20 the spread is 10, and
      // level 9 wraps to a huge value and is cleared.
      counts = hn::IfThenZeroElse(hn::Gt(hn::Sub(levels, lo), spread), counts);  // wraps below lo
      // The count forms the upper half of a pair and so decides first; on a tie the larger
      // complement, the lower level, wins. With no sample in range all counts are 0 and level 0
      // wins, which gives the promised 0.
      best = hn::Max(best, hn::ZipLower(hn::Not(levels), counts));
#if HWY_TARGET != HWY_SCALAR
      // The scalar target has one lane per vector and therefore no upper half.
      best = hn::Max(best, hn::ZipUpper(pairTag, hn::Not(levels), counts));
#endif
    });
    out[pixel.index] = static_cast<std::uint8_t>(~hn::GetLane(hn::MaxOfLanes(pairTag, best)));
  }
};

void columnMedian(const ColumnJob& job, std::uint8_t* out) { scanColumns(job, MedianAnswer{out}); }

void columnDeviation(const ColumnJob& job, const std::uint8_t* centre, float* out) {
  scanColumns(job, DeviationAnswer{centre, out});
}

void columnSigmaMedian(const ColumnJob& job, const std::uint8_t* ref, int threshold,
                       std::uint8_t* out) {
  scanColumns(job, SigmaMedianAnswer{{ref, threshold, out}});
}

void columnMode(const ColumnJob& job, const std::uint8_t* ref, int threshold, std::uint8_t* out) {
  scanColumns(job, ModeAnswer{{ref, threshold, out}});
}

}  // namespace Oru::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Oru {

// Each export builds a table of the per-target versions, so it must follow them and appear only
// once, in the namespace that encloses theirs.
HWY_EXPORT(columnMedian);
HWY_EXPORT(columnDeviation);
HWY_EXPORT(columnSigmaMedian);
HWY_EXPORT(columnMode);

void columnMedian(const ColumnJob& job, std::uint8_t* out) {
  // Picks the best version that the running processor supports.
  HWY_DYNAMIC_DISPATCH(columnMedian)(job, out);
}

void columnDeviation(const ColumnJob& job, const std::uint8_t* centre, float* out) {
  HWY_DYNAMIC_DISPATCH(columnDeviation)(job, centre, out);
}

void columnSigmaMedian(const ColumnJob& job, const std::uint8_t* ref, int threshold,
                       std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(columnSigmaMedian)(job, ref, threshold, out);
}

void columnMode(const ColumnJob& job, const std::uint8_t* ref, int threshold, std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(columnMode)(job, ref, threshold, out);
}

}  // namespace Oru
#endif
