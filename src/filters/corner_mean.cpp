/*
 * Turns the deviations into weights once for the whole plane. Then, for each output row, it lines
 * up four shifted copies of the values and four of the weights, so that column x of every copy
 * belongs to output pixel x, and takes a weighted mean down the copies. The two public functions
 * differ only in their corner offsets and in the window shape handed to mapDeviations.
 */
#include "filters/corner_mean.h"

#include <algorithm>
#include <array>

#include "filters/deviation_map.h"
#include "image/formulas.h"

namespace Oru {
namespace {

struct Offset {
  int dy, dx;
};
using Corners = std::array<Offset, 4>;  // in the order in which they are summed

// Copies row y as seen from `offset` away; the plane's edges repeat.
template <class Sample>
void copyShifted(const BasicPlane<Sample>& plane, int y, Offset offset, Sample* out) {
  const int cols = plane.cols();
  const Sample* in = plane.row(y + std::clamp(offset.dy, -y, plane.rows() - 1 - y));
  // At most one of the two is above zero. With 5 columns and dx = -2, the output is in[0], in[0],
  // in[0], in[1], in[2]; with dx = 7, `after` is cut to 5 and the whole row is in[4].
  const int before = std::clamp(-offset.dx, 0, cols);
  const int after = std::clamp(offset.dx, 0, cols);
  out = std::fill_n(out, before, in[0]);
  std::fill_n(std::copy(in + after, in + cols - before, out), after, in[cols - 1]);
}

FloatPlane cornerWeightedMean(Window window, const Corners& corners, float exponent,
                              const Plane& values, const FloatPlane& deviations) {
  const int cols = values.cols();
  FloatPlane mean(values.rows(), cols);
  if (mean.area() == 0) return mean;
  FloatPlane weights(values.rows(), cols);
  // A map larger than the values is read at the same positions: only its top left part counts.
  if (deviations.cols() != cols) {
    for (int y = 0; y < values.rows(); ++y) std::copy_n(deviations.row(y), cols, weights.row(y));
  }
  // With equal widths, surplus rows lie past the end of first(), so no copy is needed. Otherwise
  // `weights` is both input and output, which mapDeviations allows.
  const FloatPlane& reachable = deviations.cols() == cols ? deviations : weights;
  mapDeviations(reachable.samples().first(weights.samples().size()), window, weights.data(),
                [=](float deviation) { return 1.0f / powF32Eval(deviation, exponent); });

  Plane cornerValues(corners.size(), cols);
  FloatPlane cornerWeights(corners.size(), cols);
  for (int y = 0; y < values.rows(); ++y) {
    for (int k = 0; k < std::ssize(corners); ++k) {
      copyShifted(values, y, corners[k], cornerValues.row(k));
      copyShifted(weights, y, corners[k], cornerWeights.row(k));
    }
    forEachIndex(
        cols, [cols, v = cornerValues.data(), w = cornerWeights.data(), out = mean.row(y)](auto x) {
          float weighted = 0;
          float total = 0;
          // Row k of either buffer starts at k * cols. With exponent 2, deviations of 1 and 2
          // weigh 1 and 0.25. Float sums depend on their order, so reordering the corners can
          // change the last bits.
          for (std::ptrdiff_t k = 0; k < 4; ++k) {
            weighted += v[k * cols + x] * w[k * cols + x];
            total += w[k * cols + x];
          }
          out[x] = weighted / total;
        });
  }
  return mean;
}

}  // namespace

FloatPlane cornerWeightedMeanSquare(int radius, float exponent, const Plane& values,
                                    const FloatPlane& deviations) {
  const int r = radius;
  return cornerWeightedMean(Window::square(r), {{{-r, -r}, {-r, r}, {r, -r}, {r, r}}}, exponent,
                            values, deviations);
}

FloatPlane cornerWeightedMeanDiamond(int radius, float exponent, const Plane& values,
                                     const FloatPlane& deviations) {
  const int r = radius;
  return cornerWeightedMean(Window::diamond(r), {{{0, -r}, {0, r}, {-r, 0}, {r, 0}}}, exponent,
                            values, deviations);
}

}  // namespace Oru
