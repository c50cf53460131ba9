/*
 * Fills a band of rows with window medians by one of three routes. Wide squares go to columnMedian
 * if the job fits it. Other squares and all diamonds pass through tapOrScan, which gives runs of
 * pixels to the tapMedian kernel and the areas it hands back to a scan with a PivotHistogram.
 */
#include "filters/median.h"

#include "filters/column_kernels.h"
#include "filters/window_histogram.h"
#include "filters/window_taps.h"

namespace Oru {
namespace {

// Up to here a sorting network beats the column histograms.
constexpr int kLargestNetworkRadius = 3;

void medianOverWindow(Window window, const BandParams& params, Rows rows) {
  const Extent extent = extentOf(params.src);
  const auto answer = [&](PivotHistogram& histogram, int y, int x) {
    // A whole square holds an odd count, but a corner at radius 1 keeps only 2 x 2 = 4 samples
    // with no single middle one, so selectMedian is told about corners.
    params.dst(y, x) = histogram.selectMedian(window.isCorner(y, x, extent));
  };
  tapOrScan(
      window, params.src, rows,
      [&](const TapRun& run, int first) { tapMedian(run, params.dst.data() + first); },
      [&](Area area) { scanWindow(window, extent, area, PivotHistogram(params.src), answer); });
}

void diamondMedianBandWorker(const BandParams& params, Rows rows) {
  medianOverWindow(Window::diamond(params.radius), params, rows);
}

}  // namespace

void medianBandWorker(const BandParams& params, Rows rows) {
  const ColumnJob job{params.radius, params.src.data(), extentOf(params.src), rows};
  if (params.radius > kLargestNetworkRadius && job.fits()) {
    columnMedian(job, params.dst.data());
  } else {
    medianOverWindow(Window::square(params.radius), params, rows);
  }
}

Plane medianFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, medianBandWorker, radius, plane);
}

Plane diamondMedianFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, diamondMedianBandWorker, radius, plane);
}

}  // namespace Oru
