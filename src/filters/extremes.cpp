// Both filters are separable. Repeating an edge sample changes no extreme, so here the borders are
// padded instead of cut.
#include "filters/extremes.h"

#include <vector>

namespace Oru {
namespace {

using Pick = std::uint8_t (*)(std::uint8_t, std::uint8_t);
std::uint8_t larger(std::uint8_t a, std::uint8_t b) { return std::max(a, b); }
std::uint8_t smaller(std::uint8_t a, std::uint8_t b) { return std::min(a, b); }

template <Pick pick>
void pickRow(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t count,
             std::uint8_t* out) {
  forEachIndex(count, [=](auto x) { out[x] = pick(a[x], b[x]); });
}

// The extremes along one row. Each pass doubles the length of the runs that the samples stand for.
template <Pick pick>
class RowExtremes {
 public:
  RowExtremes(int radius, int cols)
      : reach(std::min(radius, cols)), width(cols), runs(padded() + kSlack), doubled(runs) {}

  // Where the row goes.
  std::uint8_t* input() { return runs.data() + reach; }

  void filterInto(std::uint8_t* out) {
    std::fill_n(runs.data(), reach, input()[0]);
    std::fill_n(input() + width, reach, input()[width - 1]);
    const std::ptrdiff_t side = 2 * reach + 1;
    std::ptrdiff_t length = 1;
    for (; 2 * length < side; length *= 2) {
      const std::ptrdiff_t wholeVectors = (padded() - length + kSlack) / kSlack * kSlack;
      pickRow<pick>(runs.data(), runs.data() + length, wholeVectors, doubled.data());
      runs.swap(doubled);
    }
    pickRow<pick>(runs.data(), runs.data() + side - length, width, out);
  }

 private:
  static constexpr std::ptrdiff_t kSlack = 64;  // spares the passes a scalar tail
  std::ptrdiff_t padded() const { return width + 2 * reach; }

  std::ptrdiff_t reach;
  std::ptrdiff_t width;
  std::vector<std::uint8_t> runs;
  std::vector<std::uint8_t> doubled;
};

// Down the columns (van Herk): the windows of a block of 2r + 1 rows all hold one pivot row, so
// each is an extreme that runs up from the pivot joined with one that runs down from it.
template <Pick pick>
void extremeBandWorker(const BandParams& params, Rows rows) {
  const int cols = params.src.cols();
  const std::int64_t reach = std::min(params.radius, params.src.rows());
  const auto source = [&](std::int64_t y) {
    return params.src.row(static_cast<int>(std::clamp<std::int64_t>(y, 0, params.src.rows() - 1)));
  };
  RowExtremes<pick> across(params.radius, cols);
  std::vector<std::uint8_t> downwards(cols);

  for (int first = rows.first, last = 0; first < rows.end; first = last + 1) {
    last = static_cast<int>(std::min<std::int64_t>(first + 2 * reach, rows.end - 1));
    const std::int64_t pivot = last - reach;

    std::copy_n(source(pivot), cols, params.dst.row(last));
    for (int y = last - 1; y >= first; --y) {
      pickRow<pick>(params.dst.row(y + 1), source(y - reach), cols, params.dst.row(y));
    }
    std::copy_n(source(pivot), cols, downwards.data());
    std::int64_t reached = pivot;
    for (int y = first; y <= last; ++y) {
      while (reached < y + reach) {
        pickRow<pick>(downwards.data(), source(++reached), cols, downwards.data());
      }
      pickRow<pick>(params.dst.row(y), downwards.data(), cols, across.input());
      across.filterInto(params.dst.row(y));
    }
  }
}

constexpr auto maxBandWorker = extremeBandWorker<larger>;
constexpr auto minBandWorker = extremeBandWorker<smaller>;

}  // namespace

Plane maxFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, maxBandWorker, radius, plane);
}

Plane minFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, minBandWorker, radius, plane);
}

}  // namespace Oru
