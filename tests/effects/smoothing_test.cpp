/*
 * Checks the filters that mix a pixel with a median or mean of its window, from single arithmetic
 * steps up to whole frames sent through the engine. Small steps are held against numbers that can
 * be worked out by hand, and whole planes against a slow definition that computes one pixel at a
 * time from its window. A measuring call fills the ranges it is given and a later filter call
 * reads them, so the measuring has to come first.
 */
#include <numeric>

#include "effects/smoothing/amount.h"
#include "effects/smoothing/deviation_weight.h"
#include "effects/smoothing/rank_core.h"
#include "effects/smoothing/rank_smooth.h"
#include "effects/smoothing/selective_median.h"
#include "effects/smoothing/selective_median_float.h"
#include "filters/guided_median.h"
#include "image/luma.h"
#include "runner/engine.h"
#include "tests/support/definitions.h"

namespace Tests {
namespace {

using Smoothing = WithHost;

TEST_F(Smoothing, AWeightOutOfRangeStandsOnlyWhileItsBlendIsALevel) {
  struct Case {
    float weight;
    int expected;
  };
  // The blend is 100 + weight * 100. At 1.55 it gives 255 and stands; at 1.56 it gives 256, so the
  // weight is cut to 1 and the result is 200. In the same way -1 gives 0 and stands, while -1.5
  // gives -50 and is cut to weight 0. NaN counts as weight 0.
  for (const Case c : {Case{0.25f, 125},
                       {1.5f, 250},
                       {1.55f, 255},
                       {1.56f, 200},
                       {-1, 0},
                       {-1.5f, 100},
                       {NAN, 100},
                       {INFINITY, 200}}) {
    EXPECT_EQ(weightMixU8Eval(100, c.weight, 200), c.expected) << c.weight;
    EXPECT_EQ(safeWeightMixEval(100.0f, c.weight, 200.0f, 0), c.expected) << c.weight;
  }
}

TEST_F(Smoothing, EachChannelUsesItsStoredRangeOrMeasuresItsOwn) {
  const Image image = imageOfChannels(3, [](std::size_t c) {
    return patchyPlane({20, 30}, c + 1);
  });
  ChannelRanges measured;
  // This fills `measured` besides returning the image, so it must run before the next call, which
  // repeats the filter from those stored ranges.
  const Image own = measureSelectiveMedianRgb(measured, 2, 2, image, 0.5f);
  EXPECT_EQ(bytesOf(selectiveMedianRgb(measured, 2, 2, image, 0.5f)), bytesOf(own));

  // Below its lo a weight is NaN, which leaves the median.
  const Image mixed = selectiveMedianRgb({{{5, 0}, {300, 1}, {5, NAN}}}, 2, 2, image, 0.5f);
  // A second number of 0 or NaN counts as no stored range, so planes 0 and 2 come out as if
  // measured here, while plane 1 keeps its {300, 1}.
  EXPECT_TRUE(same(mixed.planes[0], own.planes[0]));
  EXPECT_TRUE(same(mixed.planes[1], planeOf({20, 30}, [&](int y, int x) {
                     return medianAt(image.planes[1], y, x, 2);
                   })));
  EXPECT_TRUE(same(mixed.planes[2], own.planes[2]));
  EXPECT_EQ(bytesOf(selectiveMedianLuma({}, 2, 3, image, NAN)), bytesOf(image));
}

TEST_F(Smoothing, FloatSelectiveMedianFollowsItsDefinition) {
  constexpr Extent kSize{30, 80};
  const FloatPlane input = scaleOffsetF32Eval(patchyPlane(kSize), 1.03f, -4);
  const Plane guide = planeOf(kSize, [&](int y, int x) { return guideOf(input(y, x)); });
  const FloatPlane deviation = planeOf<float>(kSize, [&](int y, int x) {
    return meanDistance(windowAt(guide, y, x, 2), medianAt(guide, y, x, 2));
  });
  const auto [lo, hi] = std::ranges::minmax(deviation.samples());
  const FloatPlane expected = planeOf<float>(kSize, [&, lo = lo, hi = hi](int y, int x) {
    // The division is by hi, not by the span from lo to hi. With lo 2 and hi 10 the largest
    // deviation gets (8 / 10)^0.7, about 0.86; a weight of 1 needs a lo of 0.
    const double weight = std::pow((deviation(y, x) - lo) / hi, 0.7f);
    return (1 - weight) * guidedMedianAt(input, y, x, 4) + weight * input(y, x);
  });

  const FloatImage image("F", input);
  DeviationRanges range{};
  measureSelectiveMedianFloat(range, 0.7f, 2, image);
  EXPECT_EQ(std::pair(range.lo, range.hi), std::pair(lo, hi));
  EXPECT_TRUE(same(selectiveMedianFloat({}, 0.7f, 2, 4, image).planes[0], expected, 1e-3));

  // The Rec. 709 weights sum to 1, so the luma of three equal planes is that plane again, and the
  // colour result can be held against the grey definition.
  const FloatImage color("HSV", {input, input, input});
  const FloatPlane fromColor = luma709PlaneF(selectiveMedianFloat(range, 0.7f, 2, 4, color));
  EXPECT_NEAR(fromColor(12, 17), expected(12, 17), 1e-2);
}

// Beyond 0..1 every guide is saturated and every weight 0, so that each pixel, in the corners as
// elsewhere, is the mean of its window.
TEST_F(Smoothing, FloatFramesBeyondTheScaleAreSmoothedIntoTheirCorners) {
  const Runner::Engine engine(ORU_LIBRARY);
  struct Case {
    Extent extent;
    BlurParams blur;
  };
  for (const Case c : {Case{{83, 101}, {0.25f, 3, 7}}, {{19, 23}, {1, 2, INT_MAX}}}) {
    const std::vector<FloatPlane> planes{
        planeOf<float>(c.extent, [](int, int) { return 4; }),
        planeOf<float>(c.extent, [](int, int) { return -0.5; }),
        planeOf<float>(c.extent, [](int y, int x) { return 1.5 + (x * 7 + y * 13) % 17 / 40.0; })};
    // The frame takes its width before its height, the reverse of Extent.
    Runner::FloatFrame frame{
        static_cast<std::uint32_t>(c.extent.cols), static_cast<std::uint32_t>(c.extent.rows), {}};
    for (const FloatPlane& plane : planes)
      frame.planes.emplace_back(plane.samples().begin(), plane.samples().end());

    TestHost outer(3);
    const Runner::FloatFrame smooth = engine.smooth(frame, c.blur, outer);
    // A missing plane must end the test here, because the loop indexes smooth.planes by the
    // input's count.
    ASSERT_EQ(smooth.planes.size(), planes.size());
    for (std::size_t p = 0; p < planes.size(); ++p) {
      SCOPED_TRACE("plane " + std::to_string(p));
      const FloatPlane expected = planeOf<float>(c.extent, [&](int y, int x) {
        const std::vector<float> window = windowAt(planes[p], y, x, c.blur.smoothRadius);
        // The start value 0.0 makes the sum a double. An int 0 would cut every partial sum to a
        // whole number.
        return std::accumulate(window.begin(), window.end(), 0.0) / double(window.size());
      });
      const FloatPlane result = planeOf<float>(
          c.extent, [&](int y, int x) { return smooth.planes[p][y * c.extent.cols + x]; });
      EXPECT_TRUE(same(result, expected, 1e-5));
    }
  }
}

// The corner (0, 0) has the window {-10, -5, 100, 200}. Its median, the lower middle value, lies
// below the scale, so the pixel takes the guided rule's value: the mean of the samples whose guide
// is that of the upper middle value, 100. The median at the corner (4, 0) is infinite, which counts
// as its guide value 255: a step on the scale.
TEST_F(Smoothing, AFloatCornerWithoutAMedianOnTheScaleTakesTheGuidedMean) {
  constexpr Extent kSize{5, 6};
  FloatPlane input = planeOf<float>(kSize, [](int y, int x) { return 80 * y - 30 + 13 * x; });
  for (const auto& [y, x, sample] : {std::tuple{0, 0, -10.0f},
                                     {0, 1, -5.0f},
                                     {1, 0, 100.0f},
                                     {1, 1, 200.0f},
                                     {3, 0, INFINITY},
                                     {3, 1, INFINITY},
                                     {4, 0, 254.7f},
                                     {4, 1, INFINITY}}) {
    input(y, x) = sample;
  }
  const Plane guide = planeOf(kSize, [&](int y, int x) { return guideOf(input(y, x)); });
  const FloatPlane smooth = guidedMedianFilter(1, input, guide);
  EXPECT_EQ(smooth(0, 0), 100);
  // The window here is {254.7, infinity, infinity, infinity}, so a plain mean of it would be
  // infinite.
  EXPECT_EQ(smooth(4, 0), 255);
  EXPECT_TRUE(same(
      smooth, planeOf<float>(kSize, [&](int y, int x) { return guidedMedianAt(input, y, x, 1); }),
      1e-4));
}

TEST_F(Smoothing, AmountsSaturate) {
  const Plane unfiltered = planeOf(1, {250, 10, 100});
  const Plane filtered = planeOf(1, {200, 60, 103});
  // The result is unfiltered + amount * (filtered - unfiltered). With -1 the first pixel is 250 +
  // 50 = 300, held at 255, and the second 10 - 50 = -40, held at 0.
  EXPECT_EQ(bytesOf(applyAmount(unfiltered, filtered, -1)), (Bytes{255, 0, 97}));
  EXPECT_EQ(bytesOf(applyAmount(unfiltered, filtered, 6)), (Bytes{0, 255, 118}));
}

TEST_F(Smoothing, TheChangeGuardClampsFirstAndIncludesItsLimit) {
  for (const auto& [candidate, expected] :
       {std::pair{196.0f, 196.0f}, {4, 4}, {196.1f, -1}, {3.9f, -1}, {NAN, -1}}) {
    // The limit is a change of 96 from the original 100: 196 and 4 are just within it, 196.1 and
    // 3.9 beyond, and those give the fallback -1, as NaN does.
    EXPECT_EQ(changeGuard(candidate, 100, -1), expected);
  }
  // Clamped first, 550 becomes 255, a change of 5. Unclamped, the change would be 300 and the
  // fallback would win.
  EXPECT_EQ(changeGuard(550.0f, 250, -1), 255);
}

// Softening a white pixel among black ones trips the guard, which restores a luma of 255.5.
TEST_F(Smoothing, RankSmoothingDoesNotWrapWhiteToBlack) {
  const auto stripes = [](std::size_t) {
    return planeOf({9, 9}, [](int y, int) { return y % 2 * 255; });
  };
  const Image smooth = rankSmoothLuma(1, imageOfChannels(3, stripes), 0, 1);
  // Rounded to 256 and stored in a byte, 255.5 would become 0.
  EXPECT_EQ(std::ranges::max(smooth.planes[0].samples()), 255);
}

}  // namespace
}  // namespace Tests
