#include "effects/stylise/background.h"

#include "filters/extremes.h"
#include "filters/median.h"
#include "image/blends.h"
#include "image/formulas.h"
#include "image/luma.h"

namespace Oru {
namespace {

constexpr float kDiagonalDegrees = 45;

// Turning the canvas there and back moves its content by about this much.
constexpr int kDriftRows = 2;
constexpr int kDriftCols = 1;

Plane normalize(int radius, const Plane& luma) {
  const Bands bands = Bands::perWorker().forHalo(luma.rows(), radius);
  Plane background = medianFilter(radius, luma, bands);
  hostAbortCheck();
  background = maxFilter(radius, background, bands);
  hostAbortCheck();

  Plane quotient = dividePlanes8(luma, background);
  keepDarkSelect8(quotient, background);
  return softLightPlanes8(quotient, quotient);
}

// A black square of odd size in which a frame can turn freely. The frame stands in the middle, with
// its edges repeated once around it.
struct Canvas {
  explicit Canvas(const Plane& frame) {
    const auto [rows, cols] = extentOf(frame);
    const std::int64_t diagonal = std::llround(
        std::sqrt(toF32Eval(cols) * toF32Eval(cols) + toF32Eval(rows) * toF32Eval(rows)));
    const std::int64_t side = (diagonal + 4) | 1;
    plane = Plane::filled(side, side, 0);
    top = plane.rows() / 2 + 1 - rows / 2;
    left = plane.cols() / 2 + 1 - cols / 2;

    for (int y = -1; y <= rows; ++y) {
      const std::uint8_t* in = frame.row(std::clamp(y, 0, rows - 1));
      std::uint8_t* out = plane.row(top + y) + left;
      std::copy_n(in, cols, out);
      out[-1] = in[0];
      out[cols] = in[cols - 1];
    }
  }

  Plane plane;
  int top = 0;
  int left = 0;
};

Plane turned(const Plane& plane, float degrees) {
  return Image::viewOf("L", {plane}).rotate(degrees, Resampling::Bilinear)->planes[0];
}

// The first kDriftRows rows keep the upright pass alone, as do any that drift off the canvas.
void averageInDiagonalPass(int radius, const Plane& luma, Plane& upright) {
  Canvas canvas(luma);
  canvas.plane = turned(canvas.plane, kDiagonalDegrees);
  canvas.plane = turned(normalize(radius, canvas.plane), -kDiagonalDegrees);

  const int top = canvas.top + kDriftRows;
  for (int y = kDriftRows; y < std::min(luma.rows(), canvas.plane.rows() - top); ++y) {
    const Plane diagonal =
        Plane::over(canvas.plane.row(top + y) + canvas.left + kDriftCols, 1, luma.cols());
    Plane row = upright.band({y, y + 1});
    row.assign(fadeU8Eval(row, diagonal, 0.5f));
  }
}

}  // namespace

Image normalizeBackground(int radius, const Image& image, int diagonal) {
  const Plane luma = luma601Plane(image);
  hostAbortCheck();
  Plane normalized = normalize(radius, luma);
  if (diagonal == 1 && luma.area() > 0) averageInDiagonalPass(radius, luma, normalized);
  return {"L", std::move(normalized)};
}

}  // namespace Oru
