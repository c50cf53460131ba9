/*
 * Chooses between three ways to get the same mean. Large square windows go to the column scan if
 * the job fits its counters; the rest go through tapOrScan, which either sums distances tap by tap
 * over runs of pixels or moves a histogram over an area. Each band writes its own rows of `dst`.
 */
#include "filters/deviation.h"

#include <bit>
#include <cfloat>

#include "filters/column_kernels.h"
#include "filters/window_histogram.h"
#include "filters/window_taps.h"

namespace Oru {
namespace {

struct DeviationBandParams {
  int radius;
  const Plane& src;
  const Plane& centre;
  FloatPlane& dst;
};

void deviationOverWindow(Window window, const DeviationBandParams& params, Rows rows) {
  std::vector<std::uint16_t> sums;
  // `first` indexes `centre` and `dst` alike, so both need the same layout. The 16-bit sums hold
  // at most 257 taps, as 257 * 255 = 65535. All pixels of a run share one divisor, its tap count.
  const auto onRun = [&](const TapRun& run, int first) {
    sums.resize(run.length);
    tapDistanceSums(run, params.centre.data() + first, sums.data());
    forEachIndex(run.length,
                 [sum = sums.data(), count = static_cast<float>(run.taps.size()),
                  out = params.dst.data() + first](auto x) { out[x] = sum[x] / count; });
  };
  const auto answer = [&](PivotHistogram& histogram, int y, int x) {
    params.dst(y, x) = histogram.meanDistanceFrom(params.centre(y, x));
  };
  // Each scanned area starts with a histogram of its own.
  tapOrScan(window, params.src, rows, onRun, [&](Area area) {
    scanWindow(window, extentOf(params.src), area, PivotHistogram(params.src), answer);
  });
}

void localDeviationSquareBandWorker(const DeviationBandParams& params, Rows rows) {
  const Window window = Window::square(params.radius);
  const ColumnJob job{params.radius, params.src.data(), extentOf(params.src), rows};
  if (window.area() > kMaxTaps && job.fits()) {
    columnDeviation(job, params.centre.data(), params.dst.data());
  } else {
    deviationOverWindow(window, params, rows);
  }
}

// The column scan adds columns of equal height, which suits only squares, so diamonds of every
// size go this way.
void localDeviationDiamondBandWorker(const DeviationBandParams& params, Rows rows) {
  deviationOverWindow(Window::diamond(params.radius), params, rows);
}

}  // namespace

FloatPlane localDeviationSquare(int radius, const Plane& plane, const Plane& centre, Bands bands) {
  return runFilter(bands, localDeviationSquareBandWorker, radius, plane, centre);
}

FloatPlane localDeviationDiamond(int radius, const Plane& plane, const Plane& centre, Bands bands) {
  return runFilter(bands, localDeviationDiamondBandWorker, radius, plane, centre);
}

DeviationRanges measureDeviationRange(const FloatPlane& deviation) {
  // Floats that are not negative order as their bits do, and integer extremes vectorise.
  return vectorised([samples = deviation.samples()] {
    // As bits, 1.0f is 0x3F800000 and 2.0f is 0x40000000, in the right order. A negative sample
    // would break this: its integer is negative too, and -1 would rank below -2.
    auto lo = std::bit_cast<std::int32_t>(FLT_MAX);
    std::int32_t hi = 0;
    for (const float sample : samples) {
      lo = std::min(lo, std::bit_cast<std::int32_t>(sample));
      hi = std::max(hi, std::bit_cast<std::int32_t>(sample));
    }
    return DeviationRanges{std::bit_cast<float>(lo), std::bit_cast<float>(hi)};
  });
}

}  // namespace Oru
