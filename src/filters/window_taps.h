#pragma once

#include <vector>

#include "filters/band_params.h"
#include "filters/tap_kernels.h"
#include "filters/window_scan.h"

namespace Oru {

// Covers some rows of a plane with a tap kernel wherever one fits, and with the window scan
// elsewhere: along the borders, or everywhere if the window is large or the plane narrow.
// `onRun` takes a TapRun and the number of its first sample, `onArea` an Area to scan.
template <class OnRun, class OnArea>
void tapOrScan(Window window, const Plane& data, Rows rows, OnRun onRun, OnArea onArea) {
  const Span wholeWidth{0, data.cols()};
  const Span ys = uncutSpan(window.reachY, data.rows()).within(rows);
  const Span xs = uncutSpan(window.reachX, data.cols());
  if (window.area() > kMaxTaps || xs.count() < kMinTapRun || ys.count() <= 0) {
    return onArea(Area{rows, wholeWidth});
  }

  std::vector<std::ptrdiff_t> taps;
  for (int dy = -window.reachY; dy <= window.reachY; ++dy) {
    const int reach = window.reachAlongRow(dy);
    for (int dx = -reach; dx <= reach; ++dx) taps.push_back(dy * data.cols() + dx);
  }
  for (int y = ys.first; y < ys.end; ++y) {
    const int first = y * data.cols() + xs.first;
    onRun(TapRun{data.data() + first, taps, xs.count()}, first);
  }

  onArea(Area{{rows.first, ys.first}, wholeWidth});
  onArea(Area{{ys.end, rows.end}, wholeWidth});
  onArea(Area{ys, {0, xs.first}});
  onArea(Area{ys, {xs.end, data.cols()}});
}

}  // namespace Oru
