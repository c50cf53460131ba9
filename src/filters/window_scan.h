// The window scan: the general way to run a window filter, for any shape, radius and plane.
//
// The window winds through an area one pixel at a time, so each step costs one edge of samples
// entering and one leaving:
//
//     > > > > v
//     v < < < <
//     > > > > .
#pragma once

#include <cstddef>

#include "filters/window.h"

namespace Oru {

struct Area {
  Span rows;
  Span cols;
};

namespace detail {

// A plane and a window seen with one axis as "along" and the other as "across".
struct ScanAxes {
  Window window;  // rows run along
  int alongSize, acrossSize;
  std::ptrdiff_t alongStride, acrossStride;

  ScanAxes turned() const {
    return {window.transposed(), acrossSize, alongSize, acrossStride, alongStride};
  }
  bool holds(std::int64_t along) const { return along >= 0 && along < alongSize; }
  std::ptrdiff_t index(std::int64_t along, int across) const {
    return static_cast<std::ptrdiff_t>(along) * alongStride + across * acrossStride;
  }
  Span lines(int across) const { return spanAround(across, window.reachY, acrossSize); }

  // Adds the whole window.
  void gather(int along, int across, auto& state) const {
    const Span span = lines(across);
    for (int line = span.first; line < span.end; ++line) {
      const Span run = spanAround(along, window.reachAlongRow(line - across), alongSize);
      for (int at = run.first; at < run.end; ++at) state.add(index(at, line));
    }
  }

  // Moves the window from `along` to `along + step`, step being 1 or -1.
  void move(int along, int across, std::int64_t step, auto& state) const {
    const auto exchange = [&](int reach, Span span) {
      const std::int64_t entering = along + step * reach + step;
      const std::int64_t leaving = along - step * reach;
      if (holds(entering)) {
        for (int line = span.first; line < span.end; ++line) state.add(index(entering, line));
      }
      if (holds(leaving)) {
        for (int line = span.first; line < span.end; ++line) state.remove(index(leaving, line));
      }
    };
    const Span span = lines(across);
    if (!window.isDiamond) return exchange(window.reachX, span);
    for (int line = span.first; line < span.end; ++line) {
      exchange(window.reachAlongRow(line - across), {line, line + 1});
    }
  }
};

}  // namespace detail

// Calls answer(state, y, x) for every pixel of `area`, with `state` holding that pixel's window.
// The state starts empty and has add(index) and remove(index), which take the number of a sample.
template <class State, class Answer>
void scanWindow(Window window, Extent extent, Area area, State state, Answer answer) {
  if (area.rows.count() <= 0 || area.cols.count() <= 0) return;

  // Most steps go the way in which the window's edge is shorter.
  const bool downwards = spanAround(extent.rows / 2, window.reachY, extent.rows).count() >
                         spanAround(extent.cols / 2, window.reachX, extent.cols).count();
  const detail::ScanAxes byRows{window, extent.cols, extent.rows, 1, extent.cols};
  const detail::ScanAxes axes = downwards ? byRows.turned() : byRows;
  const detail::ScanAxes sideways = axes.turned();
  const Span length = downwards ? area.rows : area.cols;
  const Span width = downwards ? area.cols : area.rows;

  int along = length.first;
  axes.gather(along, width.first, state);
  for (int across = width.first, step = 1; across < width.end; ++across, step = -step) {
    if (across > width.first) sideways.move(across - 1, along, 1, state);
    const int last = step > 0 ? length.end - 1 : length.first;
    for (;; along += step) {
      answer(state, downwards ? along : across, downwards ? across : along);
      if (along == last) break;
      axes.move(along, across, step, state);
    }
  }
}

}  // namespace Oru
