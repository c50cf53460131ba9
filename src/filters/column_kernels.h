// Vector kernels for square windows whose cost does not grow with the radius. Each lane is one
// counter of a tally of the window; column_scan-inl.h says how that is kept.
#pragma once

#include <cstdint>

#include "filters/window.h"

namespace Oru {

// Some rows of a plane. The other pointers that a kernel takes are whole planes of the same extent.
struct ColumnJob {
  int radius;
  const std::uint8_t* data;
  Extent extent;
  Span rows;

  int windowRows() const { return spanAround(extent.rows / 2, radius, extent.rows).count(); }
  int windowCols() const { return spanAround(extent.cols / 2, radius, extent.cols).count(); }

  // False for the shapes that need the window scan: a column too tall for its counters, or a window
  // so wide and flat that the tallies of its columns would dwarf the plane.
  bool fits() const { return windowRows() <= 65535 && windowCols() / 256 <= windowRows(); }

  // Calls visit(Span) for tiles of columns, which keep the tallies in the cache. They are wide
  // enough to outweigh their overlap.
  void forEachTile(int minWidth, auto visit) const {
    const auto width = std::max<std::int64_t>(minWidth, std::int64_t{8} * windowCols());
    const int tiles = std::max(static_cast<int>(extent.cols / width), 1);
    for (int tile = 0; tile < tiles; ++tile) visit(Span::part(tile, tiles, extent.cols));
  }
};

void columnMedian(const ColumnJob& job, std::uint8_t* out);
void columnDeviation(const ColumnJob& job, const std::uint8_t* centre, float* out);

// These take the samples within `threshold`, 0 or more, of `ref`, and give 0 when there are none.
void columnSigmaMedian(const ColumnJob& job, const std::uint8_t* ref, int threshold,
                       std::uint8_t* out);
void columnMode(const ColumnJob& job, const std::uint8_t* ref, int threshold, std::uint8_t* out);

}  // namespace Oru
