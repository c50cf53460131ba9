#include "filters/column_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "filters/column_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "filters/column_scan-inl.h"

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {

// The levels that the lanes of vector i stand for.
template <class Count>
HWY_INLINE auto levelsOf(const Bins<Count>& /*window*/, int i) {
  alignas(64) static constexpr auto kLevels = [] {
    std::array<Count, kBins> levels{};
    std::iota(levels.begin(), levels.end(), Count{0});
    return levels;
  }();
  return hn::Load(typename Bins<Count>::Tag(), &kLevels[i * Bins<Count>::kLanes]);
}

// The even and the odd lanes at twice their width, where sums have room and reductions exist.
template <class Tag>
struct WideHalves {
  using Lane = hn::TFromD<Tag>;
#if HWY_TARGET == HWY_SCALAR
  using WideTag = hn::Rebind<hwy::MakeWide<Lane>, Tag>;
  explicit WideHalves(hn::Vec<Tag> v)
      : even(hn::Set(WideTag(), hn::GetLane(v))), odd(hn::Zero(WideTag())) {}
#else
  using WideTag = hn::RepartitionToWide<Tag>;
  HWY_INLINE explicit WideHalves(hn::Vec<Tag> v)
      : even(hn::And(hn::BitCast(WideTag(), v), hn::Set(WideTag(), hwy::LimitsMax<Lane>()))),
        odd(hn::ShiftRight<8 * sizeof(Lane)>(hn::BitCast(WideTag(), v))) {}
#endif
  hn::Vec<WideTag> even, odd;
};

template <class Tag>
HWY_INLINE auto largestLane(Tag /*tag*/, hn::Vec<Tag> v) {
  const WideHalves<Tag> halves(v);
  const typename WideHalves<Tag>::WideTag wide;
  return static_cast<hn::TFromD<Tag>>(
      hn::GetLane(hn::MaxOfLanes(wide, hn::Max(halves.even, halves.odd))));
}

// The level at a rank is the number of cumulative bins that have not passed it.
template <class Count>
HWY_INLINE std::uint8_t levelAtRank(const Bins<Count>& window, int rank) {
  const typename Bins<Count>::Tag tag;
  const auto limit = hn::Set(tag, static_cast<Count>(rank));
  std::size_t passed = 0;
  HWY_UNROLL(16)
  for (int i = 0; i < Bins<Count>::kVectors; ++i) {
    passed += hn::CountTrue(tag, hn::Gt(window.vectors[i], limit));
  }
  return static_cast<std::uint8_t>(kBins - passed);
}

struct MedianAnswer {
  static constexpr Binning kBinning = Binning::Cumulative;
  std::uint8_t* out;

  template <class Count>
  HWY_INLINE void operator()(const Bins<Count>& window, WindowPixel pixel) const {
    out[pixel.index] = levelAtRank(window, medianRank(pixel.count, pixel.isCorner));
  }
};

// A sample's distance from the centre is the number of steps between neighbouring levels that
// separate them. The step above level t is crossed by the samples up to t if t is below the centre,
// and otherwise by all the others.
struct DeviationAnswer {
  static constexpr Binning kBinning = Binning::Cumulative;
  const std::uint8_t* centre;
  float* out;

  template <class Count>
  HWY_INLINE void operator()(const Bins<Count>& window, WindowPixel pixel) const {
    using Tag = typename Bins<Count>::Tag;
    const typename WideHalves<Tag>::WideTag wide;
    const auto from = hn::Set(Tag(), centre[pixel.index]);
    const auto all = hn::Set(Tag(), static_cast<Count>(pixel.count));
    auto sum = hn::Zero(wide);
    HWY_UNROLL(16)
    for (int i = 0; i < Bins<Count>::kVectors; ++i) {
      const auto upTo = window.vectors[i];
      const WideHalves<Tag> crossings(
          hn::IfThenElse(hn::Lt(levelsOf(window, i), from), upTo, hn::Sub(all, upTo)));
      sum = hn::Add(sum, hn::Add(crossings.even, crossings.odd));
    }
    const auto distance = static_cast<std::int64_t>(hn::GetLane(hn::SumOfLanes(wide, sum)));
    out[pixel.index] = static_cast<float>(distance) / static_cast<float>(pixel.count);
  }
};

struct RangeAnswer {
  const std::uint8_t* ref;
  int threshold;
  std::uint8_t* out;
};

struct SigmaMedianAnswer : RangeAnswer {
  static constexpr Binning kBinning = Binning::Cumulative;

  template <class Count>
  HWY_INLINE void operator()(const Bins<Count>& window, WindowPixel pixel) const {
    alignas(64) Count upTo[kBins];
    HWY_UNROLL(16)
    for (int i = 0; i < Bins<Count>::kVectors; ++i) {
      hn::Store(window.vectors[i], typename Bins<Count>::Tag(), upTo + i * Bins<Count>::kLanes);
    }
    const LevelRange range(ref[pixel.index], threshold);
    const int first = range.lo > 0 ? upTo[range.lo - 1] : 0;
    const int count = upTo[range.hi] - first;
    out[pixel.index] = count > 0 ? levelAtRank(window, first + (count - 1) / 2) : 0;
  }
};

struct ModeAnswer : RangeAnswer {
  static constexpr Binning kBinning = Binning::Plain;

  template <class Count>
  HWY_INLINE void operator()(const Bins<Count>& window, WindowPixel pixel) const {
    const typename Bins<Count>::Tag tag;
    const LevelRange range(ref[pixel.index], threshold);
    const auto lo = hn::Set(tag, static_cast<Count>(range.lo));
    const auto spread = hn::Set(tag, static_cast<Count>(range.hi - range.lo));

    Bins<Count> inRange;
    auto most = hn::Zero(tag);
    HWY_UNROLL(16)
    for (int i = 0; i < Bins<Count>::kVectors; ++i) {
      const auto outside = hn::Gt(hn::Sub(levelsOf(window, i), lo), spread);  // wraps below lo
      inRange.vectors[i] = hn::IfThenZeroElse(outside, window.vectors[i]);
      most = hn::Max(most, inRange.vectors[i]);
    }
    most = hn::Set(tag, largestLane(tag, most));

    // Complemented, the lowest level is the largest.
    auto lowest = hn::Zero(tag);
    HWY_UNROLL(16)
    for (int i = 0; i < Bins<Count>::kVectors; ++i) {
      const auto isMode = hn::Eq(inRange.vectors[i], most);
      lowest = hn::Max(lowest, hn::IfThenElseZero(isMode, hn::Not(levelsOf(window, i))));
    }
    out[pixel.index] = static_cast<std::uint8_t>(~largestLane(tag, lowest));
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

HWY_EXPORT(columnMedian);
HWY_EXPORT(columnDeviation);
HWY_EXPORT(columnSigmaMedian);
HWY_EXPORT(columnMode);

void columnMedian(const ColumnJob& job, std::uint8_t* out) {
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
