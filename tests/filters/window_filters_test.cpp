// Every window kernel against its definition: whole and in bands, on every vector target, and at
// sizes that reach each of its paths.
#include "filters/box_mean.h"
#include "filters/deviation.h"
#include "filters/extremes.h"
#include "filters/guided_median.h"
#include "filters/median.h"
#include "filters/mode.h"
#include "filters/sigma.h"
#include "tests/support/definitions.h"

namespace Tests {
namespace {

using Values = std::vector<std::uint8_t>;

// One plane size and the radii to try on it. Only every checkEvery-th pixel is computed from the
// definition, and nearlyWhite sets all but the last 300 samples to 255, so it needs a plane larger
// than that.
struct Case {
  Extent extent;
  std::vector<int> radii;
  int checkEvery = 1;  // definitions of large windows are slow
  bool nearlyWhite = false;
};

// On planes wider than one column, each step above 1 shares no factor with the width, so the
// checked pixels wander through all columns instead of staying in a few. The empty plane must pass
// through the filters too; its pixel loop never runs, so nothing is divided by its zero width.
const Case kCases[] = {
    {{0, 0}, {2}},
    {{1, 1}, {0, 1, INT_MAX}},
    {{1, 9}, {1, 4, 9}},
    {{9, 1}, {1, 4, INT_MAX}},
    {{2, 2}, {1, 5}},
    {{7, 12}, {0, 1, 2, 3, 4, 6, 8, 11, INT_MAX}},
    {{24, 93}, {0, 1, 2, 3, 4, 5, 7, 8, 10, 11}},  // wide enough for the tap kernels
    {{10, 1700}, {4}, 7},                          // several tiles
    {{270, 265}, {127, 130}, 251, true},           // the limits of the narrow counters
    {{2, 1500}, {600, INT_MAX}, 13},               // too flat for column tallies
    {{66000, 1}, {40000}, 997},                    // too tall for them
};

// A threshold of -1 removes every sample, even those equal to the centre, 9 around a centre of 100
// keeps 91 to 109, and INT_MAX keeps them all.
Values within(Values values, int centre, int threshold) {
  std::erase_if(values, [&](int value) { return std::abs(value - centre) > threshold; });
  return values;
}

int meanOf(const Values& values) {
  return values.empty() ? 0 : static_cast<int>(std::floor(meanDistance(values, 0) + 0.5f));
}

// max_element returns the first of equal maxima, so the lowest level wins a tie: {7, 3, 3, 7}
// gives 3. An empty window leaves all counts at zero and gives level 0.
int modeOf(const Values& values) {
  std::array<int, 256> counts{};
  for (const int value : values) ++counts[value];
  return static_cast<int>(std::ranges::max_element(counts) - counts.begin());
}

// The planes are members because the tests build their lambdas before any plane exists.
// expectDefinition refills `data`, `ref` and `floats` for each case, and the lambdas read them
// through `this` when they are called. The other helpers only adapt arguments and end up in
// expectDefinition.
class WindowFilters : public WithHost {
 protected:
  // filter(radius, bands) must give define(y, x, radius) for the members `data` and `ref`.
  template <class Filter, class Define>
  void expectDefinition(Filter filter, Define define, double tolerance = 0) {
    for (const Case& c : kCases) {
      data = patchyPlane(c.extent, 1);
      ref = patchyPlane(c.extent, 10);
      if (c.nearlyWhite) std::fill_n(data.data(), data.area() - 300, 255);  // fills the counters
      // The added fraction runs from -7 / 16.1 to 8 / 16.1, less than half a level either way, so
      // each float still rounds to its sample in `data`.
      floats = planeOf<float>(
          c.extent, [&](int y, int x) { return data(y, x) + (ref(y, x) % 16 - 7) / 16.1; });
      for (const int radius : c.radii) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        const auto whole = filter(radius, Bands{});
        // Pixels that are skipped below keep the filter's own result and so compare equal. It has
        // to be a deep copy: a plain one shares its samples with `whole`, and the definitions
        // would overwrite the very result they are to be compared with.
        auto expected = whole.copy();
        for (int i = 0; i < expected.area(); i += c.checkEvery) {
          expected.data()[i] = define(i / c.extent.cols, i % c.extent.cols, radius);
        }
        EXPECT_TRUE(same(whole, expected, tolerance));
        // The definition is allowed a tolerance, but bands and vector targets are not: each must
        // reproduce the first result.
        onEveryTarget([&] { EXPECT_TRUE(same(filter(radius, Bands{3}), whole)); });
      }
    }
  }

  // The centre of the range comes from `ref` while the window comes from `data`, so a kernel that
  // confuses its two planes fails. The filter takes them in the order ref, data.
  template <class Filter, class Statistic>
  void expectInRange(Shape shape, Filter filter, Statistic statistic) {
    for (const int threshold : {-1, 9, INT_MAX}) {
      SCOPED_TRACE("threshold " + std::to_string(threshold));
      expectDefinition(
          [&](int r, Bands bands) { return filter(r, ref, data, threshold, bands); },
          [&](int y, int x, int r) {
            return statistic(within(windowAt(data, y, x, r, shape), ref(y, x), threshold));
          });
    }
  }

  template <class Filter1D, class Statistic>
  void expectInRangeAlongLines(Filter1D filter, Statistic statistic) {
    for (const Direction direction : {Direction::Vertical, Direction::Horizontal}) {
      expectInRange(
          direction == Direction::Vertical ? Shape::Column : Shape::Row,
          [&](int r, const Plane& a, const Plane& b, int t, Bands bands) {
            return filter(r, a, b, t, direction, bands);
          },
          statistic);
    }
  }

  // The pointer type spells out the signature, which lets the compiler pick the right function if
  // a filter's name is overloaded.
  template <class Statistic>
  void expectOverSquare(Plane (*filter)(int, const Plane&, Bands), Statistic statistic) {
    expectDefinition([&](int r, Bands bands) { return filter(r, data, bands); },
                     [&](int y, int x, int r) { return statistic(windowAt(data, y, x, r)); });
  }

  Plane data;
  Plane ref;
  FloatPlane floats;
};

TEST_F(WindowFilters, Medians) {
  for (const Shape shape : {Shape::Square, Shape::Diamond}) {
    const auto filter = shape == Shape::Square ? medianFilter : diamondMedianFilter;
    expectDefinition([&](int r, Bands bands) { return filter(r, data, bands); },
                     [&](int y, int x, int r) { return medianAt(data, y, x, r, shape); });
  }
}

TEST_F(WindowFilters, Deviations) {
  for (const Shape shape : {Shape::Square, Shape::Diamond}) {
    const auto filter = shape == Shape::Square ? localDeviationSquare : localDeviationDiamond;
    expectDefinition([&](int r, Bands bands) { return filter(r, data, ref, bands); },
                     [&](int y, int x, int r) {
                       return meanDistance(windowAt(data, y, x, r, shape), ref(y, x));
                     });
  }
}

TEST_F(WindowFilters, Extremes) {
  // std::ranges::max and min need at least one sample. A window clipped to the plane still holds
  // its own pixel, so that is given.
  expectOverSquare(maxFilter, std::ranges::max);
  expectOverSquare(minFilter, std::ranges::min);
}

TEST_F(WindowFilters, BoxMean) { expectOverSquare(boxMeanFilter, meanOf); }

TEST_F(WindowFilters, Modes) {
  expectOverSquare(modeFilter, modeOf);
  expectInRange(Shape::Square, toleranceModeFilter, modeOf);
}

TEST_F(WindowFilters, SigmaMeans) {
  expectInRange(Shape::Square, sigmaMean2DRef, meanOf);
  expectInRangeAlongLines(sigmaMean1DRef, meanOf);
}

TEST_F(WindowFilters, SigmaMedians) {
  const auto lowerMedian = [](const Values& values) { return medianOf(values, true); };
  expectInRange(Shape::Square, sigmaMedian2DRef, lowerMedian);
  expectInRangeAlongLines(sigmaMedian1DRef, lowerMedian);
}

// Flat planes whose windows, or the columns of their windows, fill their counters to the brim or
// need wider ones by a sample or more. Every pixel must keep its level.
TEST_F(WindowFilters, FlatPlanesAtTheLimitsOfTheCounters) {
  struct Limit {
    Extent extent;
    int radius;
  };
  // Windows are clipped to the plane, so a pixel near the middle sees all of a small one: radius 8
  // reaches 17 x 17, but 15 x 17 samples make 255, the most a byte can count. Likewise 255 x 257
  // is 65535, the most 16 bits can count, and 255 x 259 is 66045.
  const Limit kBytes[] = {
      {{15, 17}, 8},        // windows of 255 samples
      {{16, 16}, 8},        // 256
      {{255, 257}, 128},    // columns of 255, windows of 65535
      {{255, 300}, 129},    // windows of 255 x 259
      {{256, 20}, 128},     // columns of 256
      {{300, 255}, 129},    // columns of 259
      {{65535, 1}, 40000},  // the tallest column that is tallied
      {{65536, 1}, 40000},  // too tall
  };
  // At levels 0 and 255 each sample is 255 away from its centre. A column of 257 then adds up to
  // 65535, which still fits 16 bits, and one of 258 to 65790, which does not.
  const Limit kDistances[] = {{{257, 5}, 128}, {{258, 5}, 129}};  // columns of 255 x 257 or more
  for (const int level : {0, 200, 255}) {
    SCOPED_TRACE("level " + std::to_string(level));
    for (const auto& [extent, radius] : kBytes) {
      SCOPED_TRACE(testing::Message()
                   << extent.rows << " x " << extent.cols << ", radius " << radius);
      const Plane flat = Plane::filled(extent.rows, extent.cols, level);
      EXPECT_TRUE(same(medianFilter(radius, flat), flat));
      EXPECT_TRUE(same(modeFilter(radius, flat), flat));
      // No two bytes differ by more than 255, so this threshold keeps the whole window and fills
      // the counters as the plain median does.
      EXPECT_TRUE(same(sigmaMedian2DRef(radius, flat, flat, 255), flat));
    }
    for (const auto& [extent, radius] : kDistances) {
      const Plane flat = Plane::filled(extent.rows, extent.cols, level);
      const Plane centre = Plane::filled(extent.rows, extent.cols, 255 - level);
      // At level 200 the centre is 55 and each distance 145, which is |255 - 400|.
      EXPECT_TRUE(same(localDeviationSquare(radius, flat, centre),
                       FloatPlane::filled(extent.rows, extent.cols, std::abs(255 - 2 * level))));
    }
  }
}

Plane guideFor(const FloatPlane& input) {
  return planeOf(extentOf(input), [&](int y, int x) { return guideOf(input(y, x)); });
}

TEST_F(WindowFilters, GuidedMedian) {
  expectDefinition(
      [&](int r, Bands bands) { return guidedMedianFilter(r, floats, guideFor(floats), bands); },
      [&](int y, int x, int r) { return guidedMedianAt(floats, y, x, r); }, 1e-4);
}

TEST_F(WindowFilters, GuidedMedianForgetsWildSamplesOnceTheyHavePassed) {
  constexpr Extent kSize{40, 60};
  // The sign flips at row 20, so windows across that row mix values near 300 with values near
  // -300, all beyond the range of a byte.
  FloatPlane input =
      planeOf<float>(kSize, [](int y, int x) { return (y < 20 ? 1 : -1) * (250.3 + x * 1.7); });
  const float wild[] = {3e38f, 3e38f, 1e20f, INFINITY, NAN, -INFINITY, -1e30f, 7e4f};
  // Each row gets one wild sample, somewhere in columns 20 to 30. At radius 13 no window from
  // column 44 on contains one, so a sum or count still spoilt there was carried along from earlier
  // windows.
  for (int i = 0; i < 40; ++i) input(i, (i * 7) % 11 + 20) = wild[i % 8];

  for (const int radius : {2, 13}) {
    const FloatPlane result = guidedMedianFilter(radius, input, guideFor(input));
    for (int i = 0; i < result.area(); ++i) {
      const double expected = guidedMedianAt(input, i / kSize.cols, i % kSize.cols, radius);
      // The relative part allows for float precision at results like 1e20, where an absolute 1e-4
      // means nothing. A NaN result fails, since no comparison with NaN holds.
      ASSERT_NEAR(result.data()[i], expected, 1e-4 + std::abs(expected) * 1e-6) << i;
    }
  }
}

}  // namespace
}  // namespace Tests
