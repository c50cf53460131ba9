// Running sums down the columns, and a prefix sum of those along each row.
#include "filters/box_mean.h"

#include <numeric>
#include <vector>

#include "image/formulas.h"

namespace Oru {
namespace {

// The prefix sums may wrap: their differences are exact as long as a window's sum fits.
template <class Sum>
void boxMeanRows(const BandParams& params, Rows rows) {
  const int width = params.src.cols();
  const std::ptrdiff_t reach = std::min(params.radius, width);
  std::vector<Sum> columnSums(width);
  std::vector<Sum> prefix(width + 2 * reach + 1);  // flat beyond both ends of the row
  std::vector<int> windowCols(width);
  for (int x = 0; x < width; ++x) windowCols[x] = spanAround(x, params.radius, width).count();

  const auto accumulate = [&](int y, auto operation) {
    forEachIndex(width, [=, sum = columnSums.data(), in = params.src.row(y)](auto x) {
      sum[x] = operation(sum[x], in[x]);
    });
  };
  const auto answer = [&](int y, Span held) {
    const auto rowEnd =
        std::partial_sum(columnSums.begin(), columnSums.end(), prefix.begin() + reach + 1);
    std::fill(rowEnd, prefix.end(), rowEnd[-1]);
    forEachIndex(width, [before = prefix.data(), after = prefix.data() + 2 * reach + 1,
                         cols = windowCols.data(), rowCount = held.count(),
                         out = params.dst.row(y)](auto x) {
      const auto sum = static_cast<std::make_signed_t<Sum>>(after[x] - before[x]);
      out[x] = roundToU8Eval(toF32Eval(sum) / toF32Eval(rowCount * cols[x]));
    });
  };
  slideDown(
      rows, params.radius, params.src.rows(), [&](int y) { accumulate(y, std::plus<Sum>()); },
      [&](int y) { accumulate(y, std::minus<Sum>()); }, answer);
}

void boxMeanBandWorker(const BandParams& params, Rows rows) {
  const bool fits32 = Window::square(params.radius).area() * 255 <= std::numeric_limits<int>::max();
  (fits32 ? boxMeanRows<std::uint32_t> : boxMeanRows<std::uint64_t>)(params, rows);
}

}  // namespace

Plane boxMeanFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, boxMeanBandWorker, radius, plane);
}

}  // namespace Oru
