// Every column keeps the histogram of its samples in the window's rows. Going down a row changes it
// by one sample in and one out; going right changes the window's histogram by one column in and one
// out. Both are a few additions of whole vectors, whatever the radius, and neither branches.
//
// Included once for each Highway target.
#if defined(ORU_COLUMN_SCAN_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ORU_COLUMN_SCAN_INL_H
#undef ORU_COLUMN_SCAN_INL_H
#else
#define ORU_COLUMN_SCAN_INL_H
#endif

#include <hwy/aligned_allocator.h>
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <new>
#include <numeric>

#include "filters/column_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr int kBins = 256;

// A plain bin counts the samples of its level, a cumulative one those of its level or lower.
enum class Binning { Plain, Cumulative };

// The histogram of one window, held in registers where the target has enough of them.
template <class CountType>
struct Bins {
  using Count = CountType;
  using Tag = hn::CappedTag<Count, 64 / sizeof(Count)>;
  static constexpr int kLanes = hn::MaxLanes(Tag());
  static constexpr int kVectors = kBins / kLanes;

  hn::Vec<Tag> vectors[kVectors];
};

struct WindowPixel {
  int index;  // of the sample at the window's centre
  int count;  // of the samples in the window
  bool isCorner;
};

// The histograms of some neighbouring columns.
template <class Counter, Binning kBinning>
class ColumnHistograms {
 public:
  ColumnHistograms(const ColumnJob& job, Span rows, Span cols)
      : counters(hwy::AllocateAligned<Counter>(std::size_t{kBins} * cols.count())) {
    if (!counters) throw std::bad_alloc();
    std::fill_n(column(0), std::size_t{kBins} * cols.count(), 0);
    for (int y = rows.first; y < rows.end; ++y) {
      const std::uint8_t* line = job.data + y * job.extent.cols + cols.first;
      for (int c = 0; c < cols.count(); ++c) ++column(c)[line[c]];
    }
    if (kBinning == Binning::Plain) return;
    for (int c = 0; c < cols.count(); ++c) std::partial_sum(column(c), column(c + 1), column(c));
  }

  Counter* column(int c) const { return counters.get() + std::size_t{kBins} * c; }

  // A level of kBins stands for no sample.
  static HWY_INLINE void exchange(Counter* column, int entering, int leaving) {
    const typename Bins<Counter>::Tag tag;
    HWY_UNROLL(16)
    for (int bin = 0; bin < kBins; bin += Bins<Counter>::kLanes) {
      const auto change = hn::Sub(hn::LoadU(tag, &kOneSample[kBins - entering + bin]),
                                  hn::LoadU(tag, &kOneSample[kBins - leaving + bin]));
      hn::Store(hn::Add(hn::Load(tag, column + bin), change), tag, column + bin);
    }
  }

 private:
  // From position kBins - v on, the histogram of one sample of level v.
  static constexpr auto kOneSample = [] {
    std::array<Counter, std::size_t{2} * kBins> pattern{};
    std::fill_n(&pattern[kBins], kBinning == Binning::Plain ? 1 : kBins, 1);
    return pattern;
  }();

  hwy::AlignedFreeUniquePtr<Counter[]> counters;
};

template <int kSign, class Count, class Counter>
HWY_INLINE void addColumn(Bins<Count>& window, const Counter* column) {
  const typename Bins<Count>::Tag tag;
  HWY_UNROLL(16)
  for (int i = 0; i < Bins<Count>::kVectors; ++i) {
    const auto narrow =
        hn::Load(hn::Rebind<Counter, decltype(tag)>(), column + i * Bins<Count>::kLanes);
    hn::Vec<decltype(tag)> counts;
    if constexpr (sizeof(Counter) == sizeof(Count)) {
      counts = narrow;
    } else {
      counts = hn::PromoteTo(tag, narrow);
    }
    auto& sum = window.vectors[i];
    sum = kSign > 0 ? hn::Add(sum, counts) : hn::Sub(sum, counts);
  }
}

// Answers the pixels `xs` of row y. The histograms, whose first is that of column `cols.first`,
// come in for row y - 1; each moves down as the window reaches it.
template <class Count, class Columns, class Answer>
HWY_NOINLINE void scanRow(const ColumnJob job, const Columns& columns, Span cols, int y, Span xs,
                          const Answer& sharedAnswer) {
  const Answer answer = sharedAnswer;  // a copy, which no store can alias
  auto* const firstColumn = columns.column(0);
  const int width = job.extent.cols;
  const int r = job.radius;
  const std::uint8_t* entering = r < job.extent.rows - y ? job.data + (y + r) * width : nullptr;
  const std::uint8_t* leaving = r < y ? job.data + (y - r - 1) * width : nullptr;
  const int rowCount = spanAround(y, r, job.extent.rows).count();

  Bins<Count> window;
  for (auto& vector : window.vectors) vector = hn::Zero(typename Bins<Count>::Tag());
  Span held{cols.first, cols.first};
  for (int x = xs.first; x < xs.end; ++x) {
    const Span wanted = spanAround(x, r, width);
    if (held.first < wanted.first) {
      addColumn<-1>(window, firstColumn + std::size_t{kBins} * (held.first++ - cols.first));
    }
    for (; held.end < wanted.end; ++held.end) {
      auto* column = firstColumn + std::size_t{kBins} * (held.end - cols.first);
      Columns::exchange(column, entering ? entering[held.end] : kBins,
                        leaving ? leaving[held.end] : kBins);
      addColumn<1>(window, column);
    }
    answer(window, WindowPixel{y * width + x, rowCount * held.count(),
                               Window::square(r).isCorner(y, x, job.extent)});
  }
}

template <class Counter, class Count, class Answer>
void scanTiles(const ColumnJob& job, const Answer& answer) {
  // Tiles keep the histograms in the cache, and are wide enough to outweigh their overlap.
  constexpr std::int64_t kMinTileWidth = 512;
  const auto [height, width] = job.extent;
  const auto tiles = static_cast<int>(std::max<std::int64_t>(
      width / std::max(kMinTileWidth, std::int64_t{8} * job.windowCols()), 1));
  // The window of the row before the first; above row 0 it is cut like any other.
  const Span rowsAbove = Span{job.rows.first - 1, job.rows.first}.widened(job.radius, height);

  for (int tile = 0; tile < tiles; ++tile) {
    const Span xs = Span::part(tile, tiles, width);
    const Span cols = xs.widened(job.radius, width);
    const ColumnHistograms<Counter, Answer::kBinning> columns(job, rowsAbove, cols);
    for (int y = job.rows.first; y < job.rows.end; ++y) {
      scanRow<Count>(job, columns, cols, y, xs, answer);
    }
  }
}

// Calls answer(Bins, WindowPixel) for each pixel of the job, with the narrowest counters that hold.
template <class Answer>
void scanColumns(const ColumnJob& job, const Answer& answer) {
  const int area = job.windowRows() * job.windowCols();
  if (area <= 255) {
    scanTiles<std::uint8_t, std::uint8_t>(job, answer);
  } else if (area <= 65535 && job.windowRows() <= 255) {
    scanTiles<std::uint8_t, std::uint16_t>(job, answer);
  } else {
    scanTiles<std::uint16_t, std::uint32_t>(job, answer);
  }
}

}  // namespace Oru::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
