// Random settings, values and frames must end in a result or a clear refusal. For a long run, set
// ORU_RANDOM_RUNS, and ORU_RANDOM_SEED for the seed of the first.
#include <cfloat>
#include <cstdlib>

#include "examples/effect_job.h"
#include "host/exceptions.h"
#include "pipeline/float_path.h"
#include "pipeline/margin.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

// Converts to a random value of whatever field it initialises: mostly sensible, now and then wild.
class Dice {
 public:
  // The engine's sequence is fixed by the standard, and the class reduces it with % rather than a
  // library distribution, whose results may differ between libraries. A seed thus stands for the
  // same draws everywhere.
  explicit Dice(unsigned seed) : random(seed) {}

  // Both ends are included: upTo(3) gives 0, 1, 2 or 3. `most` must be at least 0 and below
  // INT_MAX, or the sum overflows.
  int upTo(int most) { return static_cast<int>(random() % (most + 1)); }

  operator bool() { return upTo(3) == 0; }
  // Eleven draws in twelve are small, half of them 0 to 3 and half 0 to 12; the twelfth is one of
  // seven extremes.
  operator int() {
    return upTo(11) != 0 ? upTo(upTo(1) == 0 ? 3 : 12)
                         : pick({INT_MIN, -1, 30, 255, 70000, INT_MAX - 1, INT_MAX});
  }
  operator float() {
    return upTo(11) != 0 ? static_cast<float>(upTo(10)) / 10
                         : pick({NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, -0.7f,
                                 1.6f, 300.0f});
  }
  operator BlurMethod() { return BlurMethod{upTo(3)}; }
  operator RgbColor() { return upTo(1) == 0 ? RgbColor{} : RgbColor{*this, *this, *this}; }

  // A block with every field random.
  template <class Block, class... Fields>
  Block block(Fields&... fields) {
    // Adds one more Dice as long as the block accepts another initialiser, then builds it. A block
    // of three fields ends as Block{dice, dice, dice}, each converted to its field's type from
    // left to right. A field that no conversion fits would end the recursion early and keep its
    // default, with all those behind it.
    if constexpr (requires { Block{fields..., *this}; }) {
      return block<Block>(fields..., *this);
    } else {
      return Block{fields...};
    }
  }

  // The fold runs from left to right, so the seed settles which block gets which draws. With 97,
  // draws 0 to 96 of 0 to 99 fill the block, and the other three empty it.
  template <class... Blocks>
  void fill(int percent, std::optional<Blocks>&... blocks) {
    ((blocks = upTo(99) < percent ? std::optional(block<Blocks>()) : std::nullopt), ...);
  }

 private:
  template <class T>
  T pick(std::initializer_list<T> choices) {
    return choices.begin()[random() % choices.size()];
  }

  std::mt19937 random;
};

EffectSettings randomSettings(Dice& dice) {
  // Cast by hand, as Dice converts to several arithmetic types but not to this one, and the choice
  // would be ambiguous.
  EffectSettings s{.lightenMode = static_cast<std::uint32_t>(dice.upTo(1)),
                   .lighten = dice,
                   .effectKind = EffectKind{dice.upTo(10) - 1},
                   .layersUseMainBlur = dice,
                   .lineColor = dice};
  dice.fill(50, s.mainBlur, s.layerBlur);
  // Nearly always present, so that the kind drawn above, from -1 to 9, seldom lacks its block.
  dice.fill(97, s.sigmaMedianEffect, s.colorClassEffect, s.morphSmoothEffect, s.rankSmoothEffect,
            s.toleranceModeEffect, s.modeSmoothEffect, s.medianSmoothEffect, s.posterizeEffect);
  dice.fill(25, s.tint, s.halftone, s.powBlendLayer, s.shadeLayer, s.flatAreaLayer,
            s.thresholdLayer, s.shadeThresholdLayer, s.lineArtLayer, s.twoToneLineLayer, s.stipple);
  return s;
}

unsigned fromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::stoul(text) : fallback;
}

Runner::Frame randomFrame(Dice& dice) {
  // Usually 0 to 14, and 64 to 84 once in sixteen times. Zero is allowed for both sides, so empty
  // frames are tried too.
  const int width = dice.upTo(15) == 0 ? 64 + dice.upTo(20) : dice.upTo(14);
  const int height = dice.upTo(14);
  const int planeCount = 1 + 2 * dice.upTo(1);
  return patchyFrame(width, height, planeCount, 1 + dice.upTo(9999));
}

// Calls run(dice) for each seed, and returns how often.
template <class Run>
unsigned forEachSeed(Run run) {
  const unsigned first = fromEnvironment("ORU_RANDOM_SEED", 1);
  const unsigned runs = fromEnvironment("ORU_RANDOM_RUNS", 1500);
  for (unsigned seed = first; seed < first + runs; ++seed) {
    // Names the seed in each failure. To repeat it alone, set ORU_RANDOM_SEED to it and
    // ORU_RANDOM_RUNS to 1.
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    run(dice);
  }
  return runs;
}

TEST(RandomSettings, EndInAResultOrARefusal) {
  unsigned results = 0;
  const unsigned runs = forEachSeed([&](Dice& dice) {
    const EffectSettings settings = randomSettings(dice);
    const Runner::Frame frame = randomFrame(dice);
    AnalysisValues foreignValues;
    for (float& value : foreignValues) value = static_cast<float>(dice) * 200;
    const bool analysed = dice.upTo(1) == 0;
    // Stands outside the try block: for the margin, even wild settings must give a number and not
    // a refusal.
    EXPECT_GE(renderMargin(settings), 0);

    TestHost host(dice.upTo(5));
    const auto renderOver = [&](std::uint8_t garbage) {
      host.garbage = garbage;
      Examples::EffectJob job(settings, frame, host);
      host.checksUntilStop = 300;  // as a user would, faced with two billion passes
      job.analyse();
      if (!analysed) job.values = std::bit_cast<AnalysisResults>(foreignValues);
      return job.render();
    };
    try {
      const Runner::Frame result = renderOver(0x00);
      // The two runs differ only in the byte given to host.garbage, so a result that depends on
      // memory nobody wrote shows as a difference.
      EXPECT_EQ(result, renderOver(0xFF));
      ++results;
    } catch (const Exception& refusal) {
      EXPECT_EQ(host.log, "") << refusal.what();
    }
  });
  // Without this the test would pass if everything were refused.
  EXPECT_GT(results, runs / 2);
}

TEST(RandomSettings, GiveANumberForEveryFloatSampleThatIsOne) {
  forEachSeed([](Dice& dice) {
    Runner::FloatFrame frame = toFloat(randomFrame(dice));
    for (auto& plane : frame.planes) {
      for (float& sample : plane) sample = dice ? static_cast<float>(dice) : sample;
    }
    const BlurParams blur{dice, std::max<int>(dice, 1), std::max<int>(dice, 1)};
    const HostImage in = frame.describe();
    const FloatPathRequest request{
        {in.plane0, in.plane1, in.plane2, in.grayPlane, in.height, in.width}, blur};

    TestHost outer(dice.upTo(5));
    Plugin::HostGPGPU host(outer);
    auto params = std::bit_cast<std::array<float, 6>>(analyseFloatPlanes(request, host));
    for (float& value : params) value = dice ? static_cast<float>(dice) * 20 : value;
    const auto result = Runner::FloatFrame::take(
        Examples::EffectJob::describe(renderFloatPlanes(params.data(), request, host)), outer);

    ASSERT_EQ(result.width, frame.width);
    for (std::size_t c = 0; c < result.planes.size(); ++c) {
      for (std::size_t i = 0; i < result.planes[c].size(); ++i) {
        // The output may be infinite or NaN only where the input, scaled to 255, already is.
        // FLT_MAX counts as such, since 255 times it overflows; 300 does not, and must give a
        // finite sample.
        ASSERT_TRUE(std::isfinite(result.planes[c][i]) || !std::isfinite(frame.planes[c][i] * 255));
      }
    }
  });
}

}  // namespace
}  // namespace Tests
