// The neighbourhood of a pixel. There is one border rule: a window holds only the samples that lie
// in the plane, however large it is and however small the plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "host/span.h"

namespace Oru {

// The size of a plane whose sample (y, x) is number y * cols + x.
struct Extent {
  int rows;
  int cols;
};

// The positions within `reach` of `centre` on an axis of `size`.
inline Span spanAround(int centre, int reach, int size) {
  return Span{centre, centre + 1}.widened(reach, size);
}

// The positions whose span is not cut. It can be empty; the positions on either side of it are cut.
inline Span uncutSpan(int reach, int size) {
  const int first = std::min(reach, size);
  return {first, std::max(size - first, first)};
}

// Slides a window of rows down a plane: for each row y of `rows`, calls leave(row) and enter(row)
// for the rows that change, and then visit(y, the rows now held).
void slideDown(Span rows, int reach, int height, auto enter, auto leave, auto visit) {
  const int top = spanAround(rows.first, reach, height).first;
  Span held{top, top};
  for (int y = rows.first; y < rows.end; ++y) {
    const Span wanted = spanAround(y, reach, height);
    while (held.first < wanted.first) leave(held.first++);
    while (held.end < wanted.end) enter(held.end++);
    visit(y, held);
  }
}

enum class Direction { Vertical, Horizontal };

struct Window {
  int reachY;
  int reachX;
  bool isDiamond;

  static Window square(int radius) { return {radius, radius, false}; }
  static Window diamond(int radius) { return {radius, radius, true}; }
  static Window line(int radius, Direction direction) {
    return direction == Direction::Vertical ? Window{radius, 0, false} : Window{0, radius, false};
  }

  // How far the window reaches along the row at distance `dy` from its centre.
  int reachAlongRow(int dy) const { return isDiamond ? reachX - std::abs(dy) : reachX; }
  Window transposed() const { return {reachX, reachY, isDiamond}; }
  bool isSquare() const { return !isDiamond && reachY == reachX; }

  // The number of samples when nothing is cut; no integer type holds it for every radius.
  double area() const {
    return isDiamond ? 2.0 * reachY * (reachY + 1.0) + 1 : (2.0 * reachY + 1) * (2.0 * reachX + 1);
  }

  // Whether the plane cuts the window both vertically and horizontally.
  bool isCorner(int y, int x, Extent extent) const {
    return std::min(y, extent.rows - 1 - y) < reachY && std::min(x, extent.cols - 1 - x) < reachX;
  }
};

// The median's position among `count` sorted samples. Of two middle values, a corner takes the
// lower and any other pixel the upper.
inline int medianRank(int count, bool isCorner) { return (count - (isCorner ? 1 : 0)) / 2; }

// The levels lo to hi, both included: those within a threshold of a centre value.
struct LevelRange {
  LevelRange(int centre, int threshold)
      : lo(centre - std::clamp(threshold, -1, centre)),
        hi(centre + std::clamp(threshold, -1, 255 - centre)) {}

  int lo;
  int hi;
};

}  // namespace Oru
