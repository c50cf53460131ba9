/*
 * Finds the most frequent value within a tolerance of a reference pixel, per square window. Both
 * filters share one worker, since the plain mode is the tolerance mode with the plane as its own
 * reference. That worker takes columnMode or a histogram scan.
 */
#include "filters/mode.h"

#include "filters/column_kernels.h"
#include "filters/window_histogram.h"
#include "filters/window_scan.h"

namespace Oru {
namespace {

void toleranceModeBandWorker(const SigmaRefBandParams& params, Rows rows) {
  const ColumnJob job{params.radius, params.data.data(), extentOf(params.data), rows};
  // A negative tolerance is kept from columnMode and goes to the scan.
  if (params.threshold >= 0 && job.fits()) {
    return columnMode(job, params.ref.data(), params.threshold, params.dst.data());
  }
  scanWindow(Window::square(params.radius), job.extent, {rows, {0, job.extent.cols}},
             WindowHistogram(params.data), [&](const WindowHistogram& histogram, int y, int x) {
               params.dst(y, x) = histogram.mode({params.ref(y, x), params.threshold});
             });
}

void modeBandWorker(const BandParams& params, Rows rows) {
  // Two bytes differ by at most 255, so a tolerance of kLevelCount shuts out no value.
  toleranceModeBandWorker({params.radius, params.src, params.src, kLevelCount, {}, params.dst},
                          rows);
}

}  // namespace

Plane modeFilter(int radius, const Plane& plane, Bands bands) {
  return runFilter(bands, modeBandWorker, radius, plane);
}

Plane toleranceModeFilter(int radius, const Plane& ref, const Plane& data, int tolerance,
                          Bands bands) {
  return runFilter(bands, toleranceModeBandWorker, radius, ref, data, tolerance, Direction{});
}

}  // namespace Oru
