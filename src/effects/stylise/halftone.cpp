/*
 * Compares each channel with a turned pattern of dot thresholds. A band worker handles each row
 * directly, with one threshold per pixel, or supersampled, averaging comparisons made at twice the
 * resolution without storing an enlarged image. A row depends only on the source and its position
 * in the pattern, so the split into bands does not show.
 */
#include "effects/stylise/halftone.h"

#include "effects/stylise/dot_screen.h"
#include "image/compose.h"

namespace Oru {
namespace {

struct HalftoneBandParams {
  const Plane& src;
  DotScreen screen;
  bool supersample;
  std::int64_t originY;
  std::int64_t originX;
  Plane& dst;
};

void screenRow(const HalftoneBandParams& params, int y) {
  std::uint8_t* out = params.dst.row(y);
  // The output row first holds the thresholds, then each gives way to its result. `dst` must
  // therefore not share memory with `src`.
  params.screen.thresholdsFrom(params.originY + y, params.originX, params.src.cols(), out);
  forEachIndex(params.src.cols(),
               [out, in = params.src.row(y)](auto x) { out[x] = in[x] < out[x] ? 0 : 255; });
}

// Every sample stands for 2 x 2 subpixels. Scaled back bilinearly, a pixel is the mean of the four
// around its top left corner; on the first row and column those inside count twice.
void screenRowSupersampled(const HalftoneBandParams& params, int y, Plane& thresholds) {
  const int above = std::max(y - 1, 0);
  for (const int k : {0, 1}) {
    // The lower subrow of the row above, then the upper one of this row: y = 3 takes 5 and 6. For
    // y = 0 both become 0.
    const std::int64_t subRow = std::max<std::int64_t>(std::int64_t{2} * y - 1 + k, 0);
    params.screen.thresholdsFrom(2 * params.originY + subRow, 2 * params.originX, thresholds.cols(),
                                 thresholds.row(k));
  }
  const auto whiteIn = [upper = params.src.row(above), lower = params.src.row(y),
                        upperLimit = thresholds.row(0),
                        lowerLimit = thresholds.row(1)](auto x, int half) {
    return int{upper[x] >= upperLimit[2 * x + half]} + int{lower[x] >= lowerLimit[2 * x + half]};
  };
  std::uint8_t* out = params.dst.row(y);
  // Only two subpixels lie inside here, hence the division by 2; one white gives 127.
  out[0] = whiteIn(0, 0) * 255 / 2;
  forEachIndex(params.src.cols() - 1,
               [=](auto x) { out[x + 1] = (whiteIn(x, 1) + whiteIn(x + 1, 0)) * 255 / 4; });
}

void halftoneScreenBandWorker(const HalftoneBandParams& params, Rows rows) {
  Plane thresholds(params.supersample ? 2 : 0, std::int64_t{2} * params.src.cols());
  for (int y = rows.first; y < rows.end; ++y) {
    params.supersample ? screenRowSupersampled(params, y, thresholds) : screenRow(params, y);
  }
}

}  // namespace

Plane halftoneScreen(const Plane& plane, float degrees, int cell, bool supersample, int originY,
                     int originX, Bands bands) {
  Plane screened(plane.rows(), plane.cols());
  // The supersampled row writes out[0] unconditionally, so a plane without columns must not get
  // there.
  if (screened.area() == 0) return screened;
  runBands(bands, plane.rows(), halftoneScreenBandWorker,
           {plane, DotScreen(supersample ? 2 * cell : cell, degrees), supersample, originY, originX,
            screened});
  return screened;
}

Image applyHalftone(const HalftoneSettings& block, const Image& image) {
  const bool supersample = block.supersample != 0;
  const Bands bands =
      supersample ? Bands::perWorker().forHalo(image.height, 0) : Bands::perWorker();
  const std::array angles{image.isRgb() ? block.angleRed : block.angleGrey, block.angleGreen,
                          block.angleBlue};
  Image screened = imageOfChannels(image.channels().size(), [&](std::size_t c) {
    // The setting counts from 0, so 0 means a cell of 2. A cell of 1 would make DotScreen divide
    // by zero.
    return halftoneScreen(image.planes[c], angles[c], block.cellSize + 2, supersample,
                          block.originY, block.originX, bands);
  });
  // `fade` is the share of the original that returns: 0.25 leaves 0.75 of the screen.
  if (block.fade != 0) blendImages(image, screened, 1.0f - block.fade);
  return screened;
}

}  // namespace Oru
