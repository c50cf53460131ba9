/*
 * Sharpens a float plane by weighing each sample against its neighbours. Pixels with a full 3 x 3
 * window run through forEachIndex with fixed offsets. Those at the borders use the same formula
 * with offsets cut to the plane.
 */
#include "filters/sharpen.h"

#include "filters/band_params.h"

namespace Oru {
namespace {

// `dys` and `dxs` are the offsets from `centre` that lie in the plane.
float sharpened(const float* centre, std::ptrdiff_t stride, Span dys, Span dxs, float strength) {
  const auto neighbours = static_cast<float>(dys.count() * dxs.count() - 1);
  if (neighbours == 0) return *centre;
  float sum = 0;
  for (int dy = dys.first; dy < dys.end; ++dy) {
    for (int dx = dxs.first; dx < dxs.end; ++dx) {
      const float sample = centre[dy * stride + dx];
      // Scaling the centre by the neighbour count leaves one division for the end: strength 2,
      // centre 10 and eight neighbours of 8 give (160 - 64) / 8 = 12.
      sum += dy == 0 && dx == 0 ? (strength * sample) * neighbours : -((strength - 1) * sample);
    }
  }
  return sum * (1.0f / neighbours);
}

Span offsetsAt(int position, int size) {
  const Span span = spanAround(position, 1, size);
  return {span.first - position, span.end - position};
}

}  // namespace

FloatPlane sharpen3x3(float strength, const FloatPlane& plane) {
  const int rows = plane.rows();
  const int cols = plane.cols();
  FloatPlane result(rows, cols);
  for (int y = 0; y < rows; ++y) {
    const float* in = plane.row(y);
    float* out = result.row(y);
    // On the first and last row the inner span is empty, so the second cut below covers the whole
    // row.
    const Span inner = y > 0 && y < rows - 1 ? uncutSpan(1, cols) : Span{0, 0};
    forEachIndex(inner.count(), [=](auto i) {
      out[i + 1] = sharpened(in + i + 1, cols, {-1, 2}, {-1, 2}, strength);
    });
    for (const Span cut : {Span{0, inner.first}, Span{inner.end, cols}}) {
      for (int x = cut.first; x < cut.end; ++x) {
        out[x] = sharpened(in + x, cols, offsetsAt(y, rows), offsetsAt(x, cols), strength);
      }
    }
  }
  return result;
}

}  // namespace Oru
