/*
 * Checks iterated smoothing, sharpening and the corner-weighted means where their windows reach
 * past the plane. The smoothers are held to literal results for tiny planes, to their own output
 * when run in bands, and to the parity of huge pass counts. Sharpening and the corner means are
 * held to slow per-pixel formulas written out in the tests, over sizes from one pixel up to 9 x
 * 37.
 */
#include "filters/corner_mean.h"
#include "filters/iterated_smoothing.h"
#include "filters/sharpen.h"
#include "image/formulas.h"
#include "tests/support/definitions.h"

namespace Tests {
namespace {

using SmallKernels = WithHost;

constexpr Extent kSizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {9, 37}};

TEST_F(SmallKernels, SmoothersAtBordersAndCorners) {
  const Plane dot = planeOf(3, {0, 0, 0, 0, 255, 0, 0, 0, 0});
  EXPECT_EQ(bytesOf(boxSmoothIter8(2, dot)), (Bytes{2, 7, 2, 7, 9, 7, 2, 7, 2}));
  EXPECT_EQ(bytesOf(binomialSmoothIter8(1, dot)), (Bytes{0, 21, 0, 21, 64, 21, 0, 21, 0}));
  EXPECT_EQ(bytesOf(binomialSmoothIter8(-1, dot)), bytesOf(dot));
  // Each corner is expected to be the mean of itself and its neighbour in the same row: the 135 at
  // the right is (90 + 180) / 2, while the four samples around that corner would average 105.
  EXPECT_EQ(bytesOf(boxSmoothIter8(1, planeOf(2, {0, 90, 180, 30, 60, 90}))),
            (Bytes{45, 75, 135, 45, 75, 75}));
  EXPECT_EQ(bytesOf(boxSmoothIter8(1, planeOf(3, {0, 60, 120, 240, 30, 90}))),
            (Bytes{30, 30, 90, 90, 60, 60}));
  // With two rows every pixel lies on the border. The corners take their neighbour in the row (10
  // becomes 20), the others the pixel across (20 becomes 60).
  EXPECT_EQ(bytesOf(neighbourAverageIter(1, planeOf(2, {10, 20, 30, 40, 50, 60, 70, 80}))),
            (Bytes{20, 60, 70, 30, 60, 20, 30, 70}));
  for (const int rows : {1, 3}) {
    EXPECT_EQ(bytesOf(boxSmoothIter8(1, planeOf(rows, {0, 90, 0}))), (Bytes{15, 30, 15}));
  }
  EXPECT_EQ(bytesOf(neighbourAverageIter(3, planeOf(1, {7}))), Bytes{7});
}

TEST_F(SmallKernels, SmoothersInBandsEqualTheWhole) {
  const Plane plane = patchyPlane({29, 40});
  for (const auto smooth : {binomialSmoothIter8, neighbourAverageIter}) {
    for (const int passes : {0, 1, 3}) {
      // A pass reads one row beyond the rows it writes, so the halo equals the number of passes.
      // forHalo may settle for fewer, taller bands than the nine asked for.
      EXPECT_TRUE(
          same(smooth(passes, plane, Bands{9}.forHalo(29, passes)), smooth(passes, plane, {})));
    }
  }
}

TEST_F(SmallKernels, EndlessPassesEndInTheRightPhaseOfTheirCycle) {
  const Plane pair = planeOf(1, {10, 200});  // each pass swaps the two
  // An odd number of swaps leaves the pair exchanged and an even number restores it, so a shortcut
  // through the passes has to keep their parity.
  EXPECT_EQ(bytesOf(neighbourAverageIter(INT_MAX, pair)), (Bytes{200, 10}));
  EXPECT_EQ(bytesOf(neighbourAverageIter(INT_MAX - 1, pair)), (Bytes{10, 200}));
}

TEST_F(SmallKernels, SharpenUsesTheNeighboursThatExist) {
  for (const Extent size : kSizes) {
    const FloatPlane input = toF32Eval(patchyPlane(size));
    // The weights add up to 1, so flat areas keep their level: a pixel of 100 among neighbours
    // averaging 80 gives 250 - 120 = 130. A corner has 3 neighbours, an edge 5, and a lone pixel,
    // having none to divide by, stays as it is.
    const FloatPlane expected = planeOf<float>(size, [&](int y, int x) -> double {
      const std::vector<float> window = windowAt(input, y, x, 1);
      if (window.size() == 1) return input(y, x);
      const double neighbours = std::accumulate(window.begin(), window.end(), 0.0) - input(y, x);
      return 2.5 * input(y, x) - 1.5 * neighbours / static_cast<double>(window.size() - 1);
    });
    EXPECT_TRUE(same(sharpen3x3(2.5f, input), expected, 1e-4));
  }
}

TEST_F(SmallKernels, CornerMeansClampTheirSamplesIntoThePlane) {
  // The deviations may cover more than the values: a 3 x 3 map for 2 x 2 values, say.
  for (const Extent more : {Extent{0, 0}, Extent{1, 1}, Extent{0, 3}, Extent{2, 0}}) {
    for (const Extent size : kSizes) {
      SCOPED_TRACE(testing::Message() << size.rows << " x " << size.cols << " and " << more.rows
                                      << " x " << more.cols << " more");
      const Plane values = patchyPlane(size);
      const FloatPlane deviations = scaleOffsetF32Eval(
          patchyPlane({size.rows + more.rows, size.cols + more.cols}, 2), 0.37f, 1);
      // The corners are pairs of row and column steps. The 64-bit radius keeps y + INT_MAX from
      // overflowing before the clamp, which uses the size of the values even where the deviations
      // are larger. Corners that clamp to the same sample count it once each.
      const auto meanAt = [&](std::int64_t r, const Bytes& corners) {
        return planeOf<float>(size, [&](int y, int x) {
          float sum = 0, total = 0;
          for (int k = 0; k < 8; k += 2) {
            const int cy =
                static_cast<int>(std::clamp<std::int64_t>(y + corners[k] * r, 0, size.rows - 1));
            const int cx = static_cast<int>(
                std::clamp<std::int64_t>(x + corners[k + 1] * r, 0, size.cols - 1));
            const float weight = 1 / std::pow(deviations(cy, cx), 7.5f);
            sum += toF32Eval(values(cy, cx)) * weight;
            total += weight;
          }
          return sum / total;
        });
      };
      for (const int r : {1, 4, INT_MAX}) {
        EXPECT_TRUE(same(cornerWeightedMeanSquare(r, 7.5f, values, deviations),
                         meanAt(r, {-1, -1, -1, 1, 1, -1, 1, 1})));
        EXPECT_TRUE(same(cornerWeightedMeanDiamond(r, 7.5f, values, deviations),
                         meanAt(r, {0, -1, 0, 1, -1, 0, 1, 0})));
      }
    }
  }
}

}  // namespace
}  // namespace Tests
