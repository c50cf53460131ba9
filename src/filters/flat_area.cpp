#include "filters/flat_area.h"

#include "filters/bit_mask.h"
#include "filters/extremes.h"
#include "image/formulas.h"

namespace Oru {
namespace {

using Ring = BitMask::Ring;
using Word = BitMask::Word;

enum Neighbour { NW, N, NE, E, SE, S, SW, W };  // positions in a Ring

constexpr std::int64_t kUntilStable = std::numeric_limits<std::int64_t>::max();

// Three neighbours in a row are set, from kFirst on, and the three opposite are clear.
template <int kFirst>
Word linePattern(const Ring& ring) {
  const auto at = [&](int step) { return ring[(kFirst + step) % 8]; };
  return at(0) & at(1) & at(2) & ~(at(4) | at(5) | at(6));
}

// All neighbours are set but for two next to each other. NE with E is no such pair: there are
// seven.
Word fillPatterns(const Ring& ring) {
  const auto allBut = [&](int first) {
    const auto at = [&](int step) { return ring[(first + step) % 8]; };
    return at(2) & at(3) & at(4) & at(5) & at(6) & at(7);
  };
  return allBut(NW) | allBut(N) | allBut(E) | allBut(SE) | allBut(S) | allBut(SW) | allBut(W);
}

Word lastLineOrFillPatterns(const Ring& ring) { return linePattern<W>(ring) | fillPatterns(ring); }

// At most one of the four edge neighbours is clear.
Word lineEnd(const Ring& ring) {
  return (ring[N] & ring[S] & (ring[W] | ring[E])) | (ring[W] & ring[E] & (ring[N] | ring[S]));
}

template <int... kFirst>
void applyLinePatterns(BitMask& mask) {
  (mask.setWhere<linePattern<kFirst>>(), ...);
}

Plane seedFlatPixels(int tolerance, const Plane& plane) {
  const Plane highest = maxFilter(1, plane);
  const Plane lowest = minFilter(1, plane);
  return selectU8Eval(maxSelectU8Eval(highest - plane, plane - lowest) < tolerance, 255, 0);
}

// Grows the flat areas until only closed lines are left between them.
Plane growFlatAreas(const Plane& seed) {
  BitMask mask(seed);
  mask.repeat(kUntilStable, [&] { applyLinePatterns<NW, N, NE, E, SE, S, SW, W>(mask); });
  mask.repeat(kUntilStable, [&] { mask.setWhere<lineEnd>(); });
  return mask.toPlane();
}

// A border pixel joins the flat area that lies all along its inner side and beside it; a corner
// needs all its neighbours.
bool joinsFlatArea(const Plane& mask, int y, int x) {
  const auto [rows, cols] = extentOf(mask);
  const bool onRow = y == 0 || y == rows - 1;
  const bool onColumn = x == 0 || x == cols - 1;
  bool flatBeside = onRow && onColumn;
  const Span ys = spanAround(y, 1, rows);
  const Span xs = spanAround(x, 1, cols);
  for (int ny = ys.first; ny < ys.end; ++ny) {
    for (int nx = xs.first; nx < xs.end; ++nx) {
      if (ny == y && nx == x) continue;
      const bool beside = onRow != onColumn && (onRow ? ny == y : nx == x);
      if (mask(ny, nx) == 0 && !beside) return false;
      flatBeside |= beside && mask(ny, nx) != 0;
    }
  }
  return flatBeside;
}

Plane fillBorder(const Plane& mask) {
  const auto [rows, cols] = extentOf(mask);
  Plane filled = mask.copy();
  for (int y = 0; y < rows; ++y) {
    const int step = y == 0 || y == rows - 1 ? 1 : std::max(cols - 1, 1);
    for (int x = 0; x < cols; x += step) {
      if (joinsFlatArea(mask, y, x)) filled(y, x) = 255;
    }
  }
  return filled;
}

// Here the lines are set, and thinning the areas widens them.
Plane thinAreas(int thinPasses, const Plane& lines) {
  BitMask mask(lines);
  mask.repeat(thinPasses - 1, [&] {
    applyLinePatterns<NW, N, NE, E, SE, S, SW>(mask);
    mask.setWhere<lastLineOrFillPatterns>();
  });
  return mask.toPlane();
}

constexpr auto flatAreaMaskBandWorker = viewBandWorker<thinAreas>;

}  // namespace

Plane flatAreaMask(int thinPasses, int flatTolerance, const Plane& plane) {
  Plane lines = invertU8Eval(fillBorder(growFlatAreas(seedFlatPixels(flatTolerance, plane))));
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(plane.rows(), thinPasses);
  if (thinPasses >= 2) lines = runFilter(bands, flatAreaMaskBandWorker, thinPasses, lines);
  return invertU8Eval(lines);
}

}  // namespace Oru
