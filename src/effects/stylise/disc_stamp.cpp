// A disc only gets lighter away from its centre, so of all the dots in one row only the nearest
// matters to a pixel. That makes the cost grow with the radius instead of the disc's area.
#include "effects/stylise/disc_stamp.h"

#include <vector>

#include "filters/band_params.h"
#include "image/formulas.h"

namespace Oru {
namespace {

// The share of the pixel at (dy, dx) from the centre that the disc leaves white, from 3 x 3
// samples.
std::uint8_t uncovered(std::int64_t radius, std::int64_t dy, std::int64_t dx) {
  float sum = 0;
  for (std::int64_t y = 3 * dy - 1; y <= 3 * dy + 1; ++y) {
    for (std::int64_t x = 3 * dx - 1; x <= 3 * dx + 1; ++x) {
      const double square = static_cast<double>(y) * static_cast<double>(y) +
                            static_cast<double>(x) * static_cast<double>(x);
      if (std::sqrt(toF32Eval(square)) > toF32Eval(3 * radius + 1)) sum += kWhite;
    }
  }
  return roundToU8Eval(sum * 0.11111111f);
}

// One quadrant of the disc, as far as the plane can show it, and a last column of white.
Plane discStampMask(int radius, Extent extent) {
  Plane mask = Plane::filled(std::min(radius, extent.rows - 1) + 1,
                             std::int64_t{std::min(radius, extent.cols - 1)} + 2, 255);
  for (int dy = 0; dy < mask.rows(); ++dy) {
    for (int dx = 0; dx < mask.cols() - 1; ++dx) mask(dy, dx) = uncovered(radius, dy, dx);
  }
  return mask;
}

// For each pixel, how far the nearest dot of its row is, but at most `farthest`.
void measureDistances(const std::uint8_t* row, int farthest, std::vector<int>& distances) {
  int distance = farthest;
  for (std::size_t x = 0; x < distances.size(); ++x) {
    distances[x] = distance = std::min(distance + 1, farthest) * int{row[x] != 0};
  }
  for (std::size_t x = distances.size(); x-- > 0;) {
    distances[x] = distance = std::min(distance + 1, distances[x]);
  }
}

void discStampBandWorker(const BandParams& params, Rows rows) {
  const Extent extent = extentOf(params.src);
  const Plane mask = discStampMask(params.radius, extent);
  params.dst.band(rows).assign(params.src.band(rows));

  std::vector<int> distances(extent.cols);
  const Rows sources = rows.widened(params.radius, extent.rows);
  for (int source = sources.first; source < sources.end; ++source) {
    measureDistances(params.src.row(source), mask.cols() - 1, distances);
    const Rows reached = spanAround(source, params.radius, extent.rows).within(rows);
    for (int y = reached.first; y < reached.end; ++y) {
      const std::uint8_t* shades = mask.row(std::abs(y - source));
      std::uint8_t* out = params.dst.row(y);
      for (const int distance : distances) {
        *out = std::min(*out, shades[distance]);
        ++out;
      }
    }
  }
}

}  // namespace

Plane discStamp(const Plane& plane, int radius, Bands bands) {
  return runFilter(bands, discStampBandWorker, radius, plane);
}

}  // namespace Oru
