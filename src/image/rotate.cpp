/*
 * Turns an image about its centre into one of the same size. An affine map leads from each output
 * pixel back to a source position, and pixels whose position falls outside the source become 0.
 * Bicubic goes pixel by pixel through genericTransform, while the bilinear case handles each plane
 * in rows: positions first, then the sample fetch, then the blend. Nearest is declined with an
 * empty result, which the caller has to handle.
 */
#include "image/formulas.h"
#include "image/image.h"
#include "image/interpolation.h"

namespace Oru {
namespace {

// Gives the map from output to source, hence the negated angle. The offsets send the point (w/2,
// h/2) to itself for even sizes. For 4x4 at 90 degrees, c is about 0 and s is -1, so a0 is 4 and
// a3 is 0: output (x, y) reads from about (4 - y, x).
AffineCoefficients rotationAboutCentre(float degrees, int width, int height) {
  const float s = std::sin(toRadians(-degrees));
  const float c = std::cos(toRadians(-degrees));
  const float w = toF32Eval(width);
  const float h = toF32Eval(height);
  const float a0 = (-c * w) * 0.5f + ((s * h) * -0.5f + toF32Eval(width / 2));
  const float a3 = (w * s) * 0.5f + ((h * c) * -0.5f + toF32Eval(height / 2));
  return {a0, c, s, a3, -s, c};
}

// The bilinear Image::genericTransform, a row at a time: only the fetch in the middle is scalar.
void warpBilinear(const Plane& source, Plane& target, const AffineCoefficients& a) {
  const int cols = source.cols();
  const int rows = source.rows();
  const std::uint8_t* samples = source.data();
  std::vector<int> cornerRow(cols), stepRightRow(cols), stepDownRow(cols), tapRow(cols);
  std::vector<float> fxRow(cols), fyRow(cols);
  int *corner = cornerRow.data(), *stepRight = stepRightRow.data(), *stepDown = stepDownRow.data();
  int* taps = tapRow.data();
  float *fx = fxRow.data(), *fy = fyRow.data();

  for (int y = 0; y < rows; ++y) {
    forEachIndex(cols, [=](int x) {
      // Same grouping of the sums as in affineMap. Another order could round differently and part
      // from genericTransform's result.
      const AxisPosition column((toF32Eval(x) * a[1] + a[0]) + toF32Eval(y) * a[2], cols);
      const AxisPosition row((toF32Eval(x) * a[4] + a[3]) + toF32Eval(y) * a[5], rows);
      const int left = std::clamp(column.index, 0, cols - 1);
      const int top = std::clamp(row.index, 0, rows - 1);
      corner[x] = (column.inside & row.inside) ? top * cols + left : -1;
      // At an edge the step shrinks to 0, so the edge sample is used twice: with 5 columns, index
      // 4 gives min(5, 4) - 4 = 0, and index -1 gives 0 - 0.
      stepRight[x] = std::min(column.index + 1, cols - 1) - left;
      stepDown[x] = (std::min(row.index + 1, rows - 1) - top) * cols;
      fx[x] = column.fraction;
      fy[x] = row.fraction;
    });
    for (int x = 0; x < cols; ++x) {
      const std::uint8_t* upper = samples + std::max(corner[x], 0);
      const std::uint8_t* lower = upper + stepDown[x];
      const int right = stepRight[x];
      taps[x] =
          corner[x] < 0 ? 0 : upper[0] | upper[right] << 8 | lower[0] << 16 | lower[right] << 24;
    }
    forEachIndex(cols, [=, out = target.row(y)](int x) {
      // The mask is needed even for the top byte, because taps are signed: 200 stored there shifts
      // down to -56, and & 255 makes it 200 again.
      const auto tap = [&](int k) { return toF32Eval(taps[x] >> 8 * k & 255); };
      const auto across = [&](int k) { return Linear::at(0, tap(k), tap(k + 1), 0, fx[x]); };
      out[x] = truncToU8Eval(Linear::at(0, across(0), across(2), 0, fy[x]));
    });
  }
}

}  // namespace

std::optional<Image> Image::rotate(float degrees, Resampling filter) const {
  if (filter == Resampling::Nearest) return std::nullopt;
  const AffineCoefficients a = rotationAboutCentre(degrees, width, height);
  Image out(mode, width, height);
  if (filter == Resampling::Bicubic) {
    genericTransform(*this, out, {0, 0, width, height}, affineMap, filter, &a, true);
  } else {
    for (int b = 0; b < bands; ++b) warpBilinear(planes[b], out.planes[b], a);
  }
  return out;
}

}  // namespace Oru
