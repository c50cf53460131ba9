// Every column keeps a tally of its samples in the window's rows. Going down a row changes it by
// one sample in and one out; going right changes the window's tally by one column in and one out.
// Both are a few additions of whole vectors, whatever the radius.
//
// Included once for each Highway target.
#if defined(ORU_COLUMN_SCAN_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ORU_COLUMN_SCAN_INL_H
#undef ORU_COLUMN_SCAN_INL_H
#else
#define ORU_COLUMN_SCAN_INL_H
#endif

#include <hwy/aligned_allocator.h>

#include <limits>
#include <new>

#include "filters/column_kernels.h"
#include "filters/column_tallies.h"
#include "filters/counts-inl.h"

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {

// The tallies of one tile's columns. Those beyond the plane stay empty, so no window is a special
// case.
template <class Tally, class Counter>
struct Columns {
  static constexpr int kPerColumn = Tally::kDenseSize + (Tally::kSegmented ? 256 : 0);

  Counter* dense(std::ptrdiff_t column) const { return counters + column * Tally::kDenseSize; }
  Counter* fine(std::size_t segment, std::ptrdiff_t column) const {
    return dense(count) + column * kSegmentSize + segment * kSegmentSize * count;
  }

  Counter* counters;
  std::ptrdiff_t count;
};

// A sample that enters (1) or leaves (-1) a column.
template <int kSign>
struct Passing {
  std::size_t level;
};

template <int kSize, auto kTerm, class Counter, int... kSign>
HWY_INLINE void countSamples(Counter* counters, Passing<kSign>... samples) {
  Counts<Counter, kSize> sum;
  sum.template add<1>(counters);
  (sum.template add<kSign>(kTallyTable<Counter, kSize, kTerm>[samples.level].data()), ...);
  sum.store(counters);
}

// Counts rows of `length` samples into the columns from `first` on, or out of them, by their signs.
template <int... kSign, class Tally, class Counter>
HWY_NOINLINE HWY_FLATTEN void countRows(const Columns<Tally, Counter> columns, std::ptrdiff_t first,
                                        std::ptrdiff_t length, const auto*... rows) {
  const auto countColumn = [&](std::ptrdiff_t column, auto... samples) HWY_ATTR {
    countSamples<Tally::kDenseSize, Tally::dense>(columns.dense(column), samples...);
    if constexpr (Tally::kSegmented) {
      (countSamples<kSegmentSize, Tally::fine>(columns.fine(samples.level / kSegmentSize, column),
                                               samples),
       ...);
    }
  };
  for (std::ptrdiff_t x = 0; x < length; ++x) countColumn(first + x, Passing<kSign>{rows[x]}...);
}

// The fine counters of the segments that a window is not using, and where it left them.
template <class Count>
struct ParkedSegments {
  alignas(64) Count counters[kSegmentCount][kSegmentSize];
  std::ptrdiff_t position[kSegmentCount];
};

// The sum of the columns position + 1 to position + side.
template <class Tally, class Counter, class Count>
class SlidingWindow {
 public:
  HWY_INLINE SlidingWindow(Columns<Tally, Counter> tile, std::ptrdiff_t width,
                           ParkedSegments<Count>& parking)
      : columns(tile), side(width), parked(parking) {
    for (std::ptrdiff_t column = 0; column < side; ++column)
      dense.template add<1>(columns.dense(column));
    std::fill_n(parked.position, kSegmentCount, -1 - side);
  }

  HWY_INLINE void slide() {
    ++position;
    dense.template add<1>(columns.dense(position + side));
    dense.template add<-1>(columns.dense(position));
  }

  // Only the segment that is asked for, once after every slide, is brought up to date. Neighbouring
  // pixels mostly ask for the same one.
  HWY_INLINE Counts<Count, kSegmentSize>& segment(int wanted) {
    if (HWY_LIKELY(wanted == active)) {
      slideFine(position);
    } else {
      switchTo(wanted);
    }
    return fine;
  }

  Counts<Count, Tally::kDenseSize> dense;

 private:
  HWY_INLINE void slideFine(std::ptrdiff_t to) {
    fine.template add<1>(activeColumns + (to + side) * kSegmentSize);
    fine.template add<-1>(activeColumns + to * kSegmentSize);
  }

  HWY_INLINE void switchTo(int wanted) {
    if (active >= 0) {
      fine.store(parked.counters[active]);
      parked.position[active] = position - 1;
    }
    active = wanted;
    activeColumns = columns.fine(active, 0);
    fine = {};
    if (2 * (position - parked.position[active]) < side) {
      fine.template add<1>(parked.counters[active]);
      for (std::ptrdiff_t to = parked.position[active] + 1; to <= position; ++to) slideFine(to);
    } else {
      for (std::ptrdiff_t k = 1; k <= side; ++k)
        fine.template add<1>(activeColumns + (position + k) * kSegmentSize);
    }
  }

  Columns<Tally, Counter> columns;
  std::ptrdiff_t side;
  ParkedSegments<Count>& parked;
  std::ptrdiff_t position = -1;
  int active = -1;
  const Counter* activeColumns = nullptr;
  Counts<Count, kSegmentSize> fine;
};

struct WindowPixel {
  std::ptrdiff_t index;  // of the sample at the window's centre
  int count;             // of the samples in the window
  bool isCorner;
};

template <class Count, class Tally, class Counter, class Answer>
HWY_NOINLINE HWY_FLATTEN void answerRow(const ColumnJob job, Columns<Tally, Counter> columns, int y,
                                        Span xs, const Answer answer) {
  const std::ptrdiff_t rowStart = std::ptrdiff_t{y} * job.extent.cols;
  const int rowCount = spanAround(y, job.radius, job.extent.rows).count();
  const std::int64_t uncutCount = std::int64_t{2} * job.radius + 1;

  ParkedSegments<Count> parked;
  SlidingWindow<Tally, Counter, Count> window(columns, columns.count - xs.count(), parked);
  for (std::ptrdiff_t x = xs.first; x < xs.end;) {
    const int colCount = spanAround(static_cast<int>(x), job.radius, job.extent.cols).count();
    const bool isCorner = std::max(rowCount, colCount) < uncutCount;
    // All uncut windows have the same count.
    const std::ptrdiff_t end =
        colCount == uncutCount ? std::min(xs.end, job.extent.cols - job.radius) : x + 1;
    for (; x < end; ++x) {
      window.slide();
      answer(window, {rowStart + x, rowCount * colCount, isCorner});
    }
  }
}

template <class Counter, class Count, class Answer>
void scanTile(const ColumnJob& job, Span xs, const Answer& answer) {
  using TileColumns = Columns<typename Answer::Tally, Counter>;
  const auto [height, width] = job.extent;
  const std::int64_t reach = std::min(job.radius, width);
  const std::int64_t count = xs.count() + 2 * reach + 1;
  const std::int64_t size = count * TileColumns::kPerColumn;
  if (size > std::numeric_limits<std::ptrdiff_t>::max() / 4) throw std::bad_alloc();
  const auto counters = hwy::AllocateAligned<Counter>(size);
  if (!counters) throw std::bad_alloc();
  std::fill_n(counters.get(), size, 0);
  const TileColumns columns{counters.get(), static_cast<std::ptrdiff_t>(count)};

  const Span inPlane = xs.widened(job.radius, width);
  const std::ptrdiff_t firstColumn = inPlane.first - (xs.first - reach - 1);
  const auto row = [&](std::ptrdiff_t y) { return job.data + y * job.extent.cols + inPlane.first; };
  const int top = spanAround(job.rows.first, job.radius, height).first;
  Span held{top, top};
  for (int y = job.rows.first; y < job.rows.end; ++y) {
    const Span wanted = spanAround(y, job.radius, height);
    if (held.first < wanted.first && held.end < wanted.end) {
      countRows<1, -1>(columns, firstColumn, inPlane.count(), row(held.end++), row(held.first++));
    }
    while (held.end < wanted.end)
      countRows<1>(columns, firstColumn, inPlane.count(), row(held.end++));
    while (held.first < wanted.first)
      countRows<-1>(columns, firstColumn, inPlane.count(), row(held.first++));
    answerRow<Count>(job, columns, y, xs, answer);
  }
}

// The narrowest counters that hold a column's tally and a window's.
template <class Answer>
auto tileScanFor(const ColumnJob& job) {
  using Tally = typename Answer::Tally;
  using Narrow = typename Tally::Counter;
  using Wide = hwy::MakeWide<Narrow>;
  const std::int64_t perSample = std::is_same_v<Tally, DistanceTally> ? 255 : 1;
  const std::int64_t perColumn = perSample * job.windowRows();
  const std::int64_t perWindow = perColumn * job.windowCols();
  if constexpr (!Tally::kSegmented) {
    if (perWindow <= hwy::LimitsMax<Narrow>()) return scanTile<Narrow, Narrow, Answer>;
  }
  const bool narrow = perColumn <= hwy::LimitsMax<Narrow>() && perWindow <= hwy::LimitsMax<Wide>();
  return narrow ? scanTile<Narrow, Wide, Answer> : scanTile<Wide, hwy::MakeWide<Wide>, Answer>;
}

// Calls answer(SlidingWindow, WindowPixel) for each pixel of the job.
template <class Answer>
void scanColumns(const ColumnJob& job, const Answer& answer) {
  constexpr int kMinTileWidth = 768;
  const auto scan = tileScanFor<Answer>(job);
  job.forEachTile(kMinTileWidth, [&](Span xs) { scan(job, xs, answer); });
}

}  // namespace Oru::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
