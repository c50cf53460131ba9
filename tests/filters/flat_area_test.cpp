#include "filters/flat_area.h"

#include <functional>

#include "filters/bit_mask.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using FlatArea = WithHost;

template <int kPosition>
BitMask::Word neighbour(const BitMask::Ring& ring) {
  return ring[kPosition];
}

template <int... kPosition>
constexpr std::array kCopyEach{std::mem_fn(&BitMask::setWhere<neighbour<kPosition>>)...};
constexpr auto kCopyNeighbour = kCopyEach<0, 1, 2, 3, 4, 5, 6, 7>;

TEST_F(FlatArea, BitMaskSeesEachNeighbourAcrossWords) {
  constexpr int kRing[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                               {1, 1},   {1, 0},  {1, -1}, {0, -1}};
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
    return std::count(mask.row(y), mask.row(y + 1), 0);
  };
  const Plane speck = planeOf(kSize, [](int y, int x) { return y == 6 && x == 6 ? 200 : 50; });
  const Plane step = planeOf(kSize, [](int, int x) { return x < 6 ? 50 : 60; });

  EXPECT_TRUE(same(flatAreaMask(1, 10, speck), Plane::filled(12, 12, 255)));
  EXPECT_TRUE(same(flatAreaMask(3, 0, speck), Plane::filled(12, 12, 0)));
  EXPECT_EQ(inkInRow(flatAreaMask(1, 11, step), 6), 0);
  EXPECT_EQ(inkInRow(flatAreaMask(1, 10, step), 6), 1);
  EXPECT_GT(inkInRow(flatAreaMask(2, 10, step), 6), 1);
  EXPECT_TRUE(same(flatAreaMask(INT_MAX, 10, step), flatAreaMask(100, 10, step)));
}

}  // namespace
}  // namespace Tests
