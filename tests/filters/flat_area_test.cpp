/*
 * Checks the mask that draws lines between flat areas, and the bit mask with its eight neighbours.
 * The random test takes the unwidened lines from flatAreaMask itself, widens them with the plain,
 * slow Thinning class, and compares that with flatAreaMask doing both. Both sides work in bands,
 * and the seams between bands are part of the expected result, so the band rule in Thinning must
 * match that of the filter. In these masks 0 is a line and 255 is paper; Thinning works on the
 * inverse.
 */
#include "filters/flat_area.h"

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <vector>

#include "filters/bit_mask.h"
#include "image/formulas.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using FlatArea = WithHost;

template <int kPosition>
BitMask::Word neighbour(const BitMask::Ring& ring) {
  return ring[kPosition];
}

// The neighbour's position is a template argument and cannot come from a loop variable. This table
// holds one instance for each position, to be picked at run time.
template <int... kPosition>
constexpr std::array kCopyEach{std::mem_fn(&BitMask::setWhere<neighbour<kPosition>>)...};
constexpr auto kCopyNeighbour = kCopyEach<0, 1, 2, 3, 4, 5, 6, 7>;

TEST_F(FlatArea, BitMaskSeesEachNeighbourAcrossWords) {
  constexpr int kRing[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                               {1, 1},   {1, 0},  {1, -1}, {0, -1}};
  // The widths lie on both sides of 64 and 128, where a neighbour to the left or right falls in
  // another word. Width 1 has no inner pixel, so its mask must stay unchanged.
  for (const int cols : {1, 3, 63, 64, 65, 128, 131}) {
    const Plane noise = patchyPlane({5, cols});
    const Plane plane = planeOf({5, cols}, [&](int y, int x) { return noise(y, x) % 2 * 255; });
    for (int k = 0; k < 8; ++k) {
      const Plane expected = planeOf({5, cols}, [&](int y, int x) {
        const bool inner = y > 0 && y < 4 && x > 0 && x < cols - 1;
        return plane(y, x) | (inner ? plane(y + kRing[k][0], x + kRing[k][1]) : 0);
      });
      onEveryTarget([&] {
        BitMask mask(plane);
        kCopyNeighbour[k](mask);
        EXPECT_TRUE(same(mask.toPlane(), expected));
      });
    }
  }
}

TEST_F(FlatArea, OnlyLinesThatCloseOffAnAreaSurvive) {
  constexpr Extent kSize{12, 12};
  const auto inkInRow = [](const Plane& mask, int y) {
    // The start of the next row serves as the end of this one, which needs rows stored without
    // gaps.
    return std::count(mask.row(y), mask.row(y + 1), 0);
  };
  const Plane speck = planeOf(kSize, [](int y, int x) { return y == 6 && x == 6 ? 200 : 50; });
  const Plane step = planeOf(kSize, [](int, int x) { return x < 6 ? 50 : 60; });

  EXPECT_TRUE(same(flatAreaMask(1, 10, speck), Plane::filled(12, 12, 255)));
  EXPECT_TRUE(same(flatAreaMask(3, 0, speck), Plane::filled(12, 12, 0)));
  // The step is 10 high. A tolerance of 11 hides it, while a tolerance of 10 draws it, so a
  // difference equal to the tolerance already counts.
  EXPECT_EQ(inkInRow(flatAreaMask(1, 11, step), 6), 0);
  EXPECT_EQ(inkInRow(flatAreaMask(1, 10, step), 6), 1);
  EXPECT_GT(inkInRow(flatAreaMask(2, 10, step), 6), 1);
  EXPECT_TRUE(same(flatAreaMask(INT_MAX, 10, step), flatAreaMask(100, 10, step)));
}

// The passes that widen the lines, by their definition.
class Thinning {
 public:
  // thinPasses - 1 passes over `lines` (255 on a line, 0 elsewhere), in bands as for `workers`.
  // A band is thinned on its own rows and thinPasses rows beyond them, and gives only its own.
  Plane inBands(const Plane& lines, int thinPasses, int workers) {
    const int rows = lines.rows();
    // Bands are given up until each has more than 2 * thinPasses rows, which also keeps the extra
    // rows inside the plane. With 20 rows, 4 workers and 3 passes, 5 and then 6 rows are too few,
    // so 2 bands of 10 remain.
    int bands = std::max(workers, 1);
    while (bands > 1 && rows / bands <= 2 * thinPasses) --bands;
    const int perBand = rows / bands;
    Plane result = lines.copy();
    for (int band = 0; band < bands; ++band) {
      const int first = band * perBand;
      const int end = band == bands - 1 ? rows : first + perBand;
      const int top = band == 0 ? 0 : first - thinPasses;
      const int bottom = band == bands - 1 ? rows : end + thinPasses;
      // The view is cut from the input, not from `result`, so no band sees what another has done.
      // One pass has eight steps, each reaching one row further, so influence can travel beyond
      // the extra rows and a seam can differ from a single band.
      Plane view =
          planeOf({bottom - top, lines.cols()}, [&](int y, int x) { return lines(top + y, x); });
      for (int pass = 1; pass < thinPasses; ++pass) thin(view);
      for (int y = first; y < end; ++y) {
        for (int x = 0; x < lines.cols(); ++x) result(y, x) = view(y - top, x);
      }
    }
    return result;
  }

  // How many pixels each fill pattern has set that nothing else in the same step would have.
  std::array<int, 7> decisive{};

 private:
  enum Neighbour { NW, N, NE, E, SE, S, SW, W };  // clockwise
  static constexpr int kOffset[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                        {1, 1},   {1, 0},  {1, -1}, {0, -1}};
  // The six neighbours of each fill pattern that must be on a line.
  static constexpr Neighbour kFill[7][6] = {
      {NW, N, NE, W, E, SW}, {NW, N, NE, W, E, SE}, {NW, N, NE, W, SW, S}, {NW, N, NE, E, S, SE},
      {NW, W, E, SW, S, SE}, {N, NE, E, SW, S, SE}, {NE, W, E, SW, S, SE}};

  // Eight line patterns, each judged on the mask that the one before left; the last and the fill
  // patterns are judged together.
  void thin(Plane& mask) {
    const auto at = [&](int y, int x, int n) { return mask(y + kOffset[n][0], x + kOffset[n][1]); };
    // Three neighbours in a row from `first` on are on a line, and the three opposite are not.
    const auto line = [&](int y, int x, int first) {
      for (int step = 0; step < 3; ++step) {
        if (at(y, x, (first + step) % 8) != 255 || at(y, x, (first + step + 4) % 8) != 0)
          return false;
      }
      return true;
    };
    const auto fill = [&](int y, int x, int k) {
      return std::ranges::all_of(kFill[k], [&](Neighbour n) { return at(y, x, n) == 255; });
    };
    const auto step = [&](auto sets) {
      // Changes go into a copy, so every pixel of a step is judged on the same mask. Border pixels
      // lack some neighbours and are never set.
      Plane next = mask.copy();
      for (int y = 1; y < mask.rows() - 1; ++y) {
        for (int x = 1; x < mask.cols() - 1; ++x) {
          if (mask(y, x) == 0 && sets(y, x)) next(y, x) = 255;
        }
      }
      mask = next;
    };
    for (int k = 0; k < 7; ++k) step([&](int y, int x) { return line(y, x, k); });
    step([&](int y, int x) {
      std::vector<int> fills;
      for (int k = 0; k < 7; ++k) {
        if (fill(y, x, k)) fills.push_back(k);
      }
      const bool byLine = line(y, x, W);
      // The count relies on `step` asking only about pixels that are still 0; otherwise it would
      // include pixels that were on a line already.
      if (fills.size() == 1 && !byLine) ++decisive[fills[0]];
      return byLine || !fills.empty();
    });
  }
};

TEST_F(FlatArea, ThinningFollowsItsDefinitionInEachBand) {
  Thinning definition;
  bool seamsShow = false;
  // The fixed seed and plain remainders, without a library distribution, give the same trials on
  // every platform.
  std::minstd_rand random(7);
  for (int trial = 0; trial < 40; ++trial) {
    const Extent extent{3 + static_cast<int>(random() % 40), 3 + static_cast<int>(random() % 140)};
    const int tolerance = 10 + static_cast<int>(random() % 40);
    const int thinPasses = 2 + static_cast<int>(random() % 4);
    const Plane plane = patchyPlane(extent, trial + 1);
    const Plane lines = invertU8Eval(flatAreaMask(1, tolerance, plane));
    const Plane serial = definition.inBands(lines, thinPasses, 1);
    for (const int workers : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message()
                   << extent.rows << " x " << extent.cols << ", tolerance " << tolerance << ", "
                   << thinPasses << " passes, " << workers << " workers");
      host.workers = workers;
      const Plane expected = definition.inBands(lines, thinPasses, workers);
      seamsShow |= !same(expected, serial);
      EXPECT_TRUE(same(Plane(invertU8Eval(flatAreaMask(thinPasses, tolerance, plane))), expected));
    }
  }
  // A fill pattern that never decided a pixel could be missing from the filter unnoticed.
  for (int k = 0; k < 7; ++k) EXPECT_GT(definition.decisive[k], 0) << "F" << k + 1 << " is untried";
  // At least one banded result must differ from the serial one, or the trials would not show
  // whether the filter's bands are placed as defined.
  EXPECT_TRUE(seamsShow);
}

}  // namespace
}  // namespace Tests
