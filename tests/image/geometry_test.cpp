/*
 * Checks how resizing, rotating and affine transforms choose the source position for each target
 * pixel. Small rows with known results fix the mapping, and then Image::genericTransform serves as
 * the reference for resize and rotate on every vector target. Affine coefficients come in two
 * triples, the source x and then the source y, each as an offset, a step per column and a step per
 * row.
 */
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Geometry = WithHost;
using enum Resampling;

Plane transformed(const Image& source, Extent size, const AffineCoefficients& a,
                  Resampling filter) {
  Image target("L", size.cols, size.rows);
  Image::genericTransform(source, target, {0, 0, size.cols, size.rows}, affineMap, filter, &a,
                          true);
  return target.planes[0];
}

TEST_F(Geometry, ResizeMapsPixelCorners) {
  const Image row("L", planeOf(1, {10, 20, 30, 41}));
  // Even at the same size the picture changes: target x reads source position x, where samples
  // have their centres at x + 0.5. Position 1 lies halfway between 10 and 20 and gives 15, and
  // position 3 gives 35.5, cut to 35.
  EXPECT_EQ(bytesOf(row.resize(4, 1, Bilinear)), (Bytes{10, 15, 25, 35}));
  EXPECT_EQ(bytesOf(row.resize(8, 1, Bicubic)), (Bytes{8, 10, 13, 20, 24, 30, 36, 41}));
  EXPECT_EQ(bytesOf(row.resize(8, 1, Nearest)), (Bytes{10, 10, 20, 20, 30, 30, 41, 41}));
  // Positions 0 and 2 give 10 and 30; sampling from the middle of the target pixels would give 20
  // and 41.
  EXPECT_EQ(bytesOf(row.resize(2, 1, Nearest)), (Bytes{10, 30}));
  EXPECT_EQ(row.resize(0, 3, Bilinear).pixelCount, 0);
}

TEST_F(Geometry, ResizeEqualsTheGenericTransform) {
  onEveryTarget([] {
    for (const Extent from : {Extent{1, 1}, {41, 70}, {2, 9}}) {
      const Image source("L", patchyPlane(from));
      for (const Extent to : {Extent{1, 3}, {82, 140}, {29, 49}}) {
        // The two steps are computed differently, a quotient for x and a product with the
        // reciprocal for y. These can round differently in the last bit, so making them alike may
        // move samples.
        const AffineCoefficients a{0, float(from.cols) / float(to.cols),      0, 0,
                                   0, float(from.rows) * (1 / float(to.rows))};
        for (const Resampling filter : {Bilinear, Bicubic}) {
          EXPECT_TRUE(same(source.resize(to.cols, to.rows, filter).planes[0],
                           transformed(source, to, a, filter)));
        }
      }
    }
  });
}

TEST_F(Geometry, RotationTurnsCounterClockwiseOnBlack) {
  const Image source("L", planeOf({20, 80}, [](int, int x) { return x < 40 ? 50 : 200; }));
  EXPECT_FALSE(source.rotate(90, Nearest));
  for (const Resampling filter : {Bilinear, Bicubic}) {
    const Plane turned = source.rotate(90, filter)->planes[0];
    // The right half, 200, turns to the top and the left half to the bottom. The picture stays 80
    // wide, so column 2 is outside the turned source and black.
    EXPECT_EQ((Bytes{turned(2, 40), turned(17, 40), turned(10, 2)}), (Bytes{200, 50, 0}));
  }
  const Image patchy("L", patchyPlane({20, 80}));
  onEveryTarget([&] {
    EXPECT_TRUE(same(patchy.rotate(0, Bilinear)->planes[0],
                     transformed(patchy, {20, 80}, {0, 1, 0, 0, 0, 1}, Bilinear)));
  });
}

// A turn is about the middle (W / 2, H / 2) of the picture, which lands on (W / 2, H / 2) rounded
// down in the source. A flat 5 x 3 picture turned by 90 degrees then covers columns 2 to 4, by -90
// degrees columns 1 to 3, and by 180 degrees every pixel.
TEST_F(Geometry, RotationTurnsAboutTheMiddleRoundedDown) {
  const Image flat("L", Plane::filled(3, 5, 200));
  // For 90 degrees the source row is x - 2.5 + 1, which lies within 0 to 3 for x = 2, 3 and 4; for
  // -90 degrees it is 1 - (x - 2.5), which does so for x = 1, 2 and 3.
  for (const auto& [degrees, covered] : {std::pair{90.0f, Bytes{0, 0, 1, 1, 1}},
                                         {-90.0f, {0, 1, 1, 1, 0}},
                                         {180.0f, {1, 1, 1, 1, 1}}}) {
    const Bytes& columns = covered;  // a lambda may not capture a structured binding in clang 14
    for (const Resampling filter : {Bilinear, Bicubic}) {
      const Plane expected = planeOf({3, 5}, [&](int, int x) { return 200 * columns[x]; });
      EXPECT_TRUE(same(flat.rotate(degrees, filter)->planes[0], expected)) << degrees;
    }
  }
}

TEST_F(Geometry, TransformsWriteOnlyTheirAreaAndOnlyTheirMode) {
  const Image source = pixelOf({7});
  const AffineCoefficients identity{0, 1, 0, 0, 0, 1};
  for (const bool fill : {false, true}) {
    // The area covers columns 1 and 2, and its rows are clipped to the single row of the target.
    // Source positions count from the clipped corner: column 1 reads the only source pixel, and
    // column 2 misses it, turning black only with `fill`.
    const Bytes expected{9, 7, fill ? 0 : 9, 9};
    Image target("L", planeOf(1, {9, 9, 9, 9}));
    Image other = target;
    Image::scaleAffineNearest(source, target, {1, -5, 3, 5}, identity, fill);
    Image::genericTransform(source, other, {1, -5, 3, 5}, affineMap, Bilinear, &identity, fill);
    EXPECT_EQ(bytesOf(target), expected);
    EXPECT_EQ(bytesOf(other), expected);
  }
  Image color = pixelOf({1, 2, 3});
  // A source with one band cannot fill a target with three, and both calls report this by
  // returning -1.
  EXPECT_EQ(Image::scaleAffineNearest(source, color, {0, 0, 1, 1}, identity, true), -1);
  EXPECT_EQ(
      Image::genericTransform(source, color, {0, 0, 1, 1}, affineMap, Bilinear, &identity, true),
      -1);
}

}  // namespace
}  // namespace Tests
