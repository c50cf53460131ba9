/*
 * Computes means and lower medians of the window values that lie near a reference pixel. Each band
 * worker picks a window and hands it to sigmaMean or sigmaMedian, which supply a tap kernel and a
 * histogram statistic to filterInRange. That function settles negative thresholds and lets
 * tapOrScan divide the band between the two. Only the square median has a further route, through
 * column histograms.
 */
#include "filters/sigma.h"

#include "filters/column_kernels.h"
#include "filters/window_histogram.h"
#include "filters/window_taps.h"
#include "image/formulas.h"

namespace Oru {
namespace {

// Up to here selecting bit by bit beats the column histograms.
constexpr int kLargestBitwiseRadius = 2;

// `statistic` takes a WindowHistogram and a LevelRange; `onRun` is its tap kernel.
template <class OnRun, class Statistic>
void filterInRange(Window window, const SigmaRefBandParams& params, Rows rows, OnRun onRun,
                   Statistic statistic) {
  // No distance is below 0, so nothing can qualify. Leaving here also keeps negative thresholds
  // from the kernels, which narrow the threshold to a smaller type.
  if (params.threshold < 0) return void(std::ranges::fill(params.dst.band(rows).samples(), 0));
  const auto answer = [&](const WindowHistogram& histogram, int y, int x) {
    params.dst(y, x) = statistic(histogram, LevelRange(params.ref(y, x), params.threshold));
  };
  tapOrScan(window, params.data, rows, onRun, [&](Area area) {
    scanWindow(window, extentOf(params.data), area, WindowHistogram(params.data), answer);
  });
}

void sigmaMean(Window window, const SigmaRefBandParams& params, Rows rows) {
  // Kept outside the lambda so that later runs reuse the memory, and local so that calls share
  // nothing.
  std::vector<std::uint16_t> sums;
  std::vector<std::uint16_t> counts;
  const auto onRun = [&](const TapRun& run, int first) {
    sums.resize(run.length);
    counts.resize(run.length);
    // A threshold of 255 already admits every byte, and the cap keeps threshold + 1 within the
    // kernel's 16-bit lanes.
    tapSigmaSums(run, params.ref.data() + first, std::min(params.threshold, 255), sums.data(),
                 counts.data());
    // Where no value qualifies, this divides 0 by 0, so the result there rests on how
    // roundToU8Eval converts a NaN.
    forEachIndex(run.length,
                 [sum = sums.data(), count = counts.data(), out = params.dst.data() + first](
                     auto x) { out[x] = roundToU8Eval(toF32Eval(sum[x]) / count[x]); });
  };
  filterInRange(window, params, rows, onRun, [](const auto& histogram, LevelRange range) {
    return roundToU8Eval(histogram.mean(range));
  });
}

void sigmaMedian(Window window, const SigmaRefBandParams& params, Rows rows) {
  const auto onRun = [&](const TapRun& run, int first) {
    // The kernel narrows the threshold to a byte: without the cap, 256 would turn into 0 and admit
    // only values equal to the reference.
    tapSigmaMedian(run, params.ref.data() + first, std::min(params.threshold, 255),
                   params.dst.data() + first);
  };
  filterInRange(window, params, rows, onRun, [](const auto& histogram, LevelRange range) {
    return histogram.lowerMedian(range);
  });
}

void sigmaMean1DRefBandWorker(const SigmaRefBandParams& params, Rows rows) {
  sigmaMean(Window::line(params.radius, params.direction), params, rows);
}

void sigmaMean2DRefBandWorker(const SigmaRefBandParams& params, Rows rows) {
  sigmaMean(Window::square(params.radius), params, rows);
}

void sigmaMedian1DRefBandWorker(const SigmaRefBandParams& params, Rows rows) {
  sigmaMedian(Window::line(params.radius, params.direction), params, rows);
}

void sigmaMedian2DRefBandWorker(const SigmaRefBandParams& params, Rows rows) {
  const ColumnJob job{params.radius, params.data.data(), extentOf(params.data), rows};
  // Negative thresholds must not reach columnSigmaMedian; they fall through to filterInRange,
  // which writes zeros.
  if (params.radius > kLargestBitwiseRadius && params.threshold >= 0 && job.fits()) {
    columnSigmaMedian(job, params.ref.data(), params.threshold, params.dst.data());
  } else {
    sigmaMedian(Window::square(params.radius), params, rows);
  }
}

}  // namespace

Plane sigmaMean1DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                     Direction direction, Bands bands) {
  return runFilter(bands, sigmaMean1DRefBandWorker, radius, ref, data, threshold, direction);
}

Plane sigmaMean2DRef(int radius, const Plane& ref, const Plane& data, int threshold, Bands bands) {
  // A square window has no direction, so this argument only fills its place.
  return runFilter(bands, sigmaMean2DRefBandWorker, radius, ref, data, threshold, Direction{});
}

Plane sigmaMedian1DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                       Direction direction, Bands bands) {
  return runFilter(bands, sigmaMedian1DRefBandWorker, radius, ref, data, threshold, direction);
}

Plane sigmaMedian2DRef(int radius, const Plane& ref, const Plane& data, int threshold,
                       Bands bands) {
  return runFilter(bands, sigmaMedian2DRefBandWorker, radius, ref, data, threshold, Direction{});
}

}  // namespace Oru
