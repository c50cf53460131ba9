/*
 * Checks the drawing effects: pixel selection, tone statistics and thresholds, level tables,
 * background, blends, halftone and grain. Small inputs are compared with exact bytes, often on
 * both sides of a limit where rounding or saturation decides. Larger ones are compared with a
 * second route to the same picture, such as a pixel-by-pixel form, one worker instead of several,
 * or a plane cut from a larger one. The worker count and the log belong to the shared `host`, so a
 * test sets the count before the call it is meant for.
 */
#include <numeric>

#include "effects/stylise/background.h"
#include "effects/stylise/disc_stamp.h"
#include "effects/stylise/dot_screen.h"
#include "effects/stylise/gamma.h"
#include "effects/stylise/grain.h"
#include "effects/stylise/halftone.h"
#include "effects/stylise/kinds/color_classes.h"
#include "effects/stylise/kinds/posterize.h"
#include "effects/stylise/line_art.h"
#include "effects/stylise/merge.h"
#include "effects/stylise/pow_blend.h"
#include "effects/stylise/stipple.h"
#include "effects/stylise/tone_masks.h"
#include "effects/stylise/tone_stats.h"
#include "host/exceptions.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Stylise = WithHost;

TEST_F(Stylise, RedDominanceAtItsLimits) {
  const auto selected = [](const Bytes& color) {
    const Image pixel = pixelOf(color);
    // A frame of one pixel turns the selection into a yes or no: it is empty exactly when that
    // colour is refused.
    return !selectRedDominantPixels(pixel.planes[0], pixel.planes[1], pixel.planes[2]).empty();
  };
  for (const Bytes& color :
       {Bytes{190, 180, 120}, {150, 60, 100}, {200, 100, 100}, {100, 50, 45}}) {
    EXPECT_TRUE(selected(color)) << testing::PrintToString(color);
  }
  // Some of these lie one step from a colour accepted above: red 99 instead of 100 over {50, 45},
  // and red 201 instead of 200 over {100, 100}.
  for (const Bytes& color : {Bytes{200, 200, 100},
                             {99, 50, 45},
                             {220, 210, 150},
                             {200, 195, 100},
                             {130, 70, 115},
                             {201, 100, 100},
                             {120, 110, 105},
                             {108, 48, 40},
                             {180, 60, 111}}) {
    EXPECT_FALSE(selected(color)) << testing::PrintToString(color);
  }
}

// The class threshold follows the selected pixels once they make a tenth of the frame, and the
// typical tone {112, 15} below that. A shift of 0.625 makes the threshold the tone's centre.
TEST_F(Stylise, TheClassThresholdFollowsASelectionOfATenthOrMore) {
  const auto threshold = [](int height, int selected) {
    const Image frame =
        imageOfChannels(3, [&](std::size_t) { return Plane::filled(height, 100, 200); });
    PixelSelection selection(selected);
    // The selection holds pixel indices. Which ones are taken makes no difference, since every
    // pixel of the frame is 200.
    std::iota(selection.begin(), selection.end(), 0);
    return measureClassThreshold(0.625f, selection, frame);
  };
  // The frames have 100 and 10,000 pixels, so the limit lies at 10 and at 1,000 selected; 9 and
  // 999 still give the typical tone.
  for (const auto& [height, selected, expected] : {std::tuple{1, 0, 112.0f},
                                                   {1, 9, 112.0f},
                                                   {1, 10, 200.0f},
                                                   {100, 1, 112.0f},
                                                   {100, 999, 112.0f},
                                                   {100, 1000, 200.0f},
                                                   {100, 10000, 200.0f}}) {
    EXPECT_EQ(threshold(height, selected), expected) << selected << " of " << height * 100;
  }
}

TEST_F(Stylise, MeansAreExactOnLargeFrames) {
  // The samples add up to 1,492,992,000. A float holds every whole number only up to 16,777,216,
  // so a running float sum would drift away from 180.
  const Image flat("L", Plane::filled(2160, 3840, 180));
  const ToneStats stats = planeStatsHeld({}, flat);
  EXPECT_EQ(std::pair(stats.centre, stats.spread), std::pair(180.0f, 0.0f));
  EXPECT_EQ(measureLumaDeviation(flat), 0);
  // The centre is the lower of the two middle values, 20; the mean would be 25.
  EXPECT_EQ(planeStats({0, 1, 2, 3}, planeOf(1, {40, 10, 30, 20})).centre, 20);
  // With nothing selected the centre is a fixed 100, not the 99 that the plane holds.
  EXPECT_EQ(planeStats({}, planeOf(1, {99, 99})).centre, 100);
}

TEST_F(Stylise, SteepGammaCurvesKeepWhite) {
  const Image tones("L", planeOf(1, {0, 128, 254, 255}));
  EXPECT_EQ(bytesOf(gammaToLevelGrey(tones, 170, {128})), (Bytes{0, 170, 254, 255}));
  // Taking 254 to 50 needs the exponent ln(50 / 255) / ln(254 / 255), about 415. That crushes 128
  // to 0, but white stays, as 1 to any power is 1.
  EXPECT_EQ(bytesOf(gammaToLevelGrey(tones, 50, {254})), (Bytes{0, 0, 50, 255}));
  // The logarithm of 255 / 255 is 0, which allows no exponent. The result is the one for a centre
  // of 254: 254 goes to 170 and white stays.
  EXPECT_EQ(bytesOf(gammaToLevelGrey(tones, 170, {255})), (Bytes{0, 0, 170, 255}));
  EXPECT_EQ(bytesOf(gammaSoftLightMask(tones, 1000, 100)), (Bytes{0, 0, 0, 255}));
  // With the exponent 20, level 254 becomes 255 * (254 / 255)^20, about 235.7, stored as 236.
  EXPECT_EQ(bytesOf(gammaMap(gammaSingleTable(20, {}), tones, {})), (Bytes{0, 0, 236, 255}));
}

TEST_F(Stylise, LevelTables) {
  PosterizeTables tables;
  measurePosterizeTables(tables, {2, 2, 0.5f, 0, 0, 1},
                         Image("L", planeOf(1, {100, 110, 120, 130})));
  // Equal population puts two pixels in each half, {100, 110} and {120, 130}, whose means are 105
  // and 125. The even split parts the range in the middle, so 100, 110 and 120 share the mean 110
  // and 130 stands alone.
  EXPECT_EQ(tables.equalPopulationThresholds, Bytes{110});
  EXPECT_EQ(tables.equalPopulationValues, (Bytes{105, 125}));
  EXPECT_EQ(tables.evenValues, (Bytes{110, 130}));
  EXPECT_EQ(std::pair(tables.contrastLo, tables.contrastHi), std::pair(108, 128));
  // Index 40 is the 41st of 82 steps, exactly half the range, where the two ways of rounding part
  // by one level.
  EXPECT_EQ(evenTable({}, 82, Spacing::ByDivision).thresholds[40], 128);
  EXPECT_EQ(evenTable({}, 82, Spacing::ByReciprocal).thresholds[40], 127);

  const LevelTable sparse = evenTable(histogramOf(planeOf(1, {100})), 4, Spacing::ByDivision);
  // The single tone 100 falls in the second of four bands, and the bands without pixels store 0.
  // Applied below, the last two bands still give 160 and 223 instead of that 0.
  EXPECT_EQ(sparse.values, (Bytes{0, 100, 0, 0}));
  Plane moved = planeOf(1, {20, 70, 150, 250});
  applyLevelTable(moved, sparse.thresholds, sparse.values);
  EXPECT_EQ(bytesOf(moved), (Bytes{0, 100, 160, 223}));
  EXPECT_THROW(applyLevelTable(moved, {}, {}), Exception);

  Plane levels = allLevels();
  // A level count far above the 256 tones must end in a table that maps every tone to itself.
  const LevelTable finest = evenTable(histogramOf(levels), INT_MAX, Spacing::ByReciprocal);
  applyLevelTable(levels, finest.thresholds, finest.values);
  EXPECT_TRUE(same(levels, allLevels()));
}

TEST_F(Stylise, DiagonalPassStaysOnItsCanvas) {
  for (const auto& [size, untouchedRow] :
       {std::pair{Extent{9, 3}, 8}, {{3, 1}, 2}, {{20, 20}, 1}}) {
    const Image image("L", patchyPlane(size));
    const Rows row{untouchedRow, untouchedRow + 1};
    // The third argument switches the diagonal pass on or off. The row named for each size must
    // come out the same either way.
    EXPECT_TRUE(same(normalizeBackground(1, image, 1).planes[0].band(row),
                     normalizeBackground(1, image, 0).planes[0].band(row)));
  }
}

// The frame's edges are repeated around it before it turns, so that no black from beyond them
// reaches the frame: a flat frame stays white to its last row and column.
TEST_F(Stylise, TheDiagonalPassRepeatsTheFramesEdges) {
  for (const Extent size : {Extent{12, 15}, {7, 4}}) {
    for (const int level : {200, 90}) {
      const Image flat("L", Plane::filled(size.rows, size.cols, level));
      EXPECT_TRUE(same(normalizeBackground(2, flat, 1).planes[0],
                       Plane::filled(size.rows, size.cols, 255)));
    }
  }
}

TEST_F(Stylise, GreyPowerBlendIsTheSameInBandsOfOneRow) {
  const Image a("L", patchyPlane({4, 20}, 5));
  const Image b("L", patchyPlane({4, 20}, 6));
  // This has to run before the worker count is set to 1; afterwards both sides would be computed
  // in the same way.
  const Image banded = powBlendDriver(a, b, 1, 1.5f);
  host.workers = 1;
  EXPECT_EQ(bytesOf(banded), bytesOf(powBlendDriver(a, b, 1, 1.5f)));
  EXPECT_EQ(bytesOf(powBlendDriver(pixelOf({255}), pixelOf({0}), 40, -3)), Bytes{255});
}

TEST_F(Stylise, OnlyRgbFramesDrawFromTheirBrightestChannel) {
  const Image rgb = pixelOf({10, 200, 30});
  // The RGBA frame has the same first three planes, but its results come from the first plane
  // alone, 10, and not from the brightest, 200.
  const Image rgba("RGBA",
                   {planeOf(1, {10}), planeOf(1, {200}), planeOf(1, {30}), planeOf(1, {9})});
  // 200 is paper and above the threshold, 10 ink and below it.
  for (const auto& [image, bright] : {std::pair{&rgb, 255}, {&rgba, 0}}) {
    SCOPED_TRACE(image->mode);
    EXPECT_EQ(bytesOf(lineArtThreshold(0, 0, *image, 100, 0)), Bytes{bright});
    EXPECT_EQ(bytesOf(toneThresholdMask(*image, 100, 15, 0)), Bytes{bright});
  }
  const Image white = pixelOf({255});
  EXPECT_EQ(bytesOf(powBlendColorDriver(rgb, white, white, 1, 1)), (Bytes{10, 200, 30}));
  // Blending with white changes nothing, so the output shows which planes were read: three for
  // RGB, one for RGBA.
  EXPECT_EQ(bytesOf(powBlendColorDriver(rgba, white, white, 1, 1)), Bytes{10});
}

// However far the centre lies, levels 0 and 1 stay below the tone threshold and 254 and 255 above
// it; between them it moves by whole levels.
TEST_F(Stylise, TheToneThresholdKeepsTheTwoDarkestAndTheTwoBrightestLevelsApart) {
  const Image levels("L", planeOf(1, {0, 1, 2, 253, 254, 255}));
  const Bytes lowest{0, 0, 255, 255, 255, 255};
  const Bytes highest{0, 0, 0, 0, 255, 255};
  // With a centre of 0 and a spread of 1, the number of spreads is the threshold itself. A level
  // must exceed it to turn white: 2 leaves level 2 black, and 252 leaves 253 white.
  const Bytes inside{0, 0, 0, 255, 255, 255};
  // A grey centre of 0 stays 0 through its gamma, so the spreads alone place the threshold. A
  // negative one has no gamma: it is NaN.
  for (const auto& [centre, spreads, mask] : {std::tuple{1e6f, 0.0f, highest},
                                              {0.0f, 254.0f, highest},
                                              {0.0f, 252.0f, inside},
                                              {0.0f, 2.0f, inside},
                                              {0.0f, 0.0f, lowest},
                                              {0.0f, -1e6f, lowest},
                                              {-1e6f, 0.0f, lowest},
                                              {NAN, 0.0f, lowest}}) {
    SCOPED_TRACE(testing::Message() << "centre " << centre << ", " << spreads << " spreads");
    EXPECT_EQ(bytesOf(toneThresholdMask(levels, centre, 1, spreads)), mask);
  }
}

TEST_F(Stylise, LineArtBreaksTiesByTheSurroundings) {
  // Only the middle pixel equals the threshold of 100. The row around it averages 100 too, and it
  // stays ink.
  EXPECT_EQ(bytesOf(lineArtThreshold(0, 0, Image("L", planeOf(1, {99, 100, 101})), 100, 0)),
            (Bytes{0, 0, 255}));
}

TEST_F(Stylise, MergeFavoursTheStrongerEdit) {
  Image first("L", planeOf(1, {200, 100, 0, 7, 7}));
  threeWayMergeImage(first, Image("L", planeOf(1, {150, 0, 255, 90, 8})),
                     Image("L", planeOf(1, {100, 50, 1, 7, 8})));
  // The third image is the base, and each edit is weighted by its own size. The first pixel has
  // the edits +100 and +50, so it moves by (100 * 100 + 50 * 50) / 150 = 83 from 100. In the
  // second, +50 and -50 cancel out and leave the base, 50.
  EXPECT_EQ(bytesOf(first), (Bytes{183, 50, 254, 90, 7}));
}

TEST_F(Stylise, DirectRotationOfTheScreenEqualsThePolarForm) {
  Bytes upright;
  // The rows run from -4 to -1, so the cell must also repeat correctly below zero. Its 16
  // thresholds are 15 to 240 in steps of 15, each used once.
  for (int i = 0; i < 16; ++i) upright.push_back(DotScreen(4, 0).thresholdAt(i / 4 - 4, i % 4));
  EXPECT_EQ(upright,
            (Bytes{15, 135, 75, 30, 150, 210, 225, 165, 90, 240, 195, 105, 45, 180, 120, 60}));

  onEveryTarget([] {
    for (const float degrees : {0.0f, 15.0f, 30.0f, 45.0f, -90.0f, 7200.5f, 1e30f}) {
      const DotScreen screen(7, degrees);
      // The last origin is beyond 32 bits and beyond the whole numbers a float can hold one by
      // one, so the row form must not lose single pixels there.
      for (const std::int64_t origin : {0LL, -1500LL, 4000LL, 90000LL, 1LL << 32}) {
        const Plane expected = planeOf(
            {2, 3000}, [&](int y, int x) { return screen.thresholdAt(origin + y, origin + x); });
        Plane fast(2, 3000);
        for (const int y : {0, 1}) screen.thresholdsFrom(origin + y, origin, 3000, fast.row(y));
        EXPECT_TRUE(same(fast, expected)) << degrees << " degrees from " << origin;
      }
    }
  });
}

TEST_F(Stylise, SupersampledHalftoneDoublesExactlyAtAnyHeightAndInAnyBands) {
  for (const int rows : {2, 41, 82}) {
    const Plane plane = patchyPlane({rows, 9});
    const Plane doubled =
        planeOf({2 * rows, 18}, [&](int y, int x) { return plane(y / 2, x / 2); });
    // Doubling the plane doubles its origin as well: -3 and 2 become -6 and 4. The result then
    // shrinks back to the plane's own size.
    const Image fine("L", halftoneScreen(doubled, 20, 10, false, -6, 4));
    const Image screened = applyHalftone(
        {.cellSize = 3, .angleGrey = 20, .supersample = 1, .originY = -3, .originX = 2},
        {"L", plane});
    EXPECT_TRUE(same(screened.planes[0], fine.resize(9, rows, Resampling::Bilinear).planes[0]));
  }
  // The log gathers over the whole loop, one entry for each height: 2 for two rows, 4 for 41 and
  // for 82.
  EXPECT_EQ(host.log, "[2][4][4]");
}

// On a flat plane the grain is its pattern alone, and a plane placed lower or further right
// continues it: within its edges, it has the grain of those pixels of a larger plane.
TEST_F(Stylise, GrainContinuesWhereAPlaneIsPlaced) {
  constexpr GrainPlace kWhole{7, 0, 0, 40};
  const Plane whole = grainStipple(Plane::filled(12, 10, 128), kWhole);
  for (const auto& [top, left] : {std::pair{2, 0}, {0, 3}, {1, 1}}) {
    // The stride stays 40 for both planes, though they are 10 and 6 wide, so a pixel's position in
    // the grain does not depend on the width of its plane.
    const GrainPlace place{kWhole.seed, std::uint32_t(top), std::uint32_t(left), kWhole.stride};
    const Plane part = grainStipple(Plane::filled(8, 6, 128), place);
    // Away from the part's edges, which its resampling sees differently.
    const auto inner = [](const Plane& plane, int y0, int x0) {
      // This drops a border of one pixel. For a part placed at {2, 0}, its pixel (1, 1) is
      // compared with (3, 1) of the whole.
      return planeOf({6, 4}, [&](int y, int x) { return plane(y0 + 1 + y, x0 + 1 + x); });
    };
    EXPECT_TRUE(same(inner(part, 0, 0), inner(whole, top, left))) << top << ", " << left;
  }
}

// A band of the stipple continues the grain at its own rows, so one band and several agree but on
// the first row of each later band, whose resampling sees no row above.
TEST_F(Stylise, StippleBandsContinueTheGrain) {
  const Image flat("L", Plane::filled(16, 10, 128));
  const auto dots = [&](int workers) {
    host.workers = workers;
    return stippleLayer(1, {7, 0, 0, 40}, flat, {128, 20}, 0, 0).planes[0];
  };
  const Plane whole = dots(1);
  for (const int workers : {2, 3}) {
    const Plane banded = dots(workers);
    for (int y = 0; y < 16; ++y) {
      // Two workers make 16 / 2 = 8, which skips row 8. Three make 16 / 3 = 5, which skips rows 5,
      // 10 and 15.
      if (y > 0 && y % (16 / workers) == 0) continue;
      EXPECT_TRUE(same(banded.band({y, y + 1}), whole.band({y, y + 1}))) << workers << " workers";
    }
  }
}

TEST_F(Stylise, PositionHash) {
  EXPECT_EQ((Bytes{positionHash(0), positionHash(1), positionHash(2), positionHash(~0U)}),
            (Bytes{197, 37, 92, 139}));
}

TEST_F(Stylise, DiscsOverlapAndClip) {
  constexpr Extent kSize{17, 23};
  const Plane disc = planeOf(5, {255, 113, 57,  113, 255, 113, 0,   0,   0,   113, 57,  0,  0,
                                 0,   57,  113, 0,   0,   0,   113, 255, 113, 57,  113, 255});
  const Plane noise = patchyPlane(kSize);
  const Plane dots = planeOf(kSize, [&](int y, int x) { return noise(y, x) % 29 == 1 ? 0 : 250; });
  Plane expected = dots.copy();
  // One counter walks over all pixels and, for each, the 25 cells of the disc. For i = 607 the
  // pixel is 24, at (1, 1), and the cell is 7, at (1, 2), so the target is (0, 1).
  for (int i = 0; i < dots.area() * 25; ++i) {
    const int y = i / 25 / kSize.cols + i % 25 / 5 - 2;
    const int x = i / 25 % kSize.cols + i % 5 - 2;
    if (dots.data()[i / 25] != 0 || !expected.isInRange(y, x)) continue;
    // Where discs overlap the darker value wins, and the disc's 255 corners leave the ground of
    // 250 as it is.
    expected(y, x) = std::min(expected(y, x), disc.data()[i % 25]);
  }
  EXPECT_TRUE(same(discStamp(dots, 2, {3}), expected));
  // A radius this large must cover the whole plane from any dot without overflowing.
  EXPECT_TRUE(same(discStamp(dots, INT_MAX), Plane::filled(17, 23, 0)));
}

}  // namespace
}  // namespace Tests
