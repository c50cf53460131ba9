// A host renders a large frame tile by tile, each with the margin that the engine asks for around
// it and the analysis of the whole frame. The tile must then give that part of the whole frame's
// result.
#include "examples/effect_job.h"
#include "pipeline/margin.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Runner::Frame;
using enum BlurMethod;
using enum EffectKind;

struct Tiling {
  Tiling(const EffectSettings& settings, const Frame& input)
      : frame(input), job(settings, input, host) {
    job.analyse();
    whole = job.render();
  }

  int margin() const { return renderMargin(job.settings); }

  // The region as a tile with that margin gives it.
  Frame throughTile(Region region, int margin) {
    const Region tile = region.widened(margin, frame);
    const Frame input = tile.of(frame);
    Examples::EffectJob part(job.settings, input, host);
    part.values = job.values;
    return region.within(tile).of(part.render());
  }

  const Frame& frame;
  TestHost host;
  Examples::EffectJob job;
  Frame whole;
};

// Two flat levels on either side of a vertical edge at column 30.
Frame edgeFrame() {
  Frame frame{120, 40, {std::vector<std::uint8_t>(120 * 40)}};
  for (std::size_t i = 0; i < frame.planes[0].size(); ++i) {
    frame.planes[0][i] = i % frame.width < 30 ? 200 : 170;
  }
  return frame;
}

TEST(Tiles, GiveTheWholeFramesResultWithTheMarginAskedFor) {
  const auto shade = [](int radius) {
    return ShadeLayerSettings{.level = 0.4f, .contrast = 0.3f, .radius = radius, .soften = 0.5f};
  };
  const auto toleranceMode = [](int radius, int iterations) {
    return EffectSettings{.effectKind = ToleranceMode,
                          .toleranceModeEffect = ToleranceModeSettings{radius, 15, iterations, 1}};
  };
  // Every pass widens the lines between flat areas by a pixel, here from the edge into the region.
  constexpr FlatAreaLayerSettings kThinning{
      .radius = 1, .tolerance = 10, .iterations = 1, .thinPasses = 40, .flatTolerance = 12};
  EffectSettings thinningOverKind = toleranceMode(1, 1);
  thinningOverKind.flatAreaLayer =
      FlatAreaLayerSettings{.useKindResult = true, .thinPasses = 40, .flatTolerance = 12};
  constexpr BlurStage kWideBlur{SigmaMeanSelf, 4, 60, kSquareWindow};
  constexpr ThresholdLayerSettings kThreshold{.level = 0.5f};

  const Frame patches = patchyFrame(72, 60, 3, 5);
  const Frame edge = edgeFrame();
  struct Case {
    const char* name;
    EffectSettings settings;
    const Frame& frame;
    int margin;
  };
  const Case cases[] = {
      {"shade", {.shadeLayer = shade(5)}, patches, 14},
      // The layer blur counts for the shade layer, which blurs its own grey with it.
      {"shade through the layer blur",
       {.layerBlur = kWideBlur, .shadeLayer = shade(1)},
       patches,
       15},
      {"shade through the reused main blur",
       {.mainBlur = BlurStage{SelectiveMedian, 0, 0, 0, 0.5f, 1, 2},
        .layersUseMainBlur = true,
        .layerBlur = BlurStage{SigmaMeanSelf, 9, 255, kSquareWindow},
        .shadeLayer = shade(3)},
       patches,
       10},
      {"thin passes", {.flatAreaLayer = kThinning}, edge, 40},
      {"thin passes over the effect's result", thinningOverKind, edge, 40},
      // One pass reaches its radius, above 6 as below.
      {"tolerance mode above radius 6", toleranceMode(9, 1), patches, 9},
      {"tolerance mode of a few passes", toleranceMode(3, 3), patches, 18},
      // With no main blur to reuse, the layers have their own blur.
      {"layer blur",
       {.layersUseMainBlur = true, .layerBlur = kWideBlur, .thresholdLayer = kThreshold},
       patches,
       15},
      {"layer blur left for the main blur",
       {.mainBlur = BlurStage{SelectiveMedian, 0, 0, 0, 0.5f, 2, 5},
        .layersUseMainBlur = true,
        .layerBlur = kWideBlur,
        .thresholdLayer = kThreshold},
       patches,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tiling tiling(c.settings, c.frame);
    EXPECT_EQ(tiling.margin(), c.margin);
    const int rows = static_cast<int>(c.frame.height);
    const int cols = static_cast<int>(c.frame.width);
    for (const Region region : {Region{rows / 2 - 6, cols / 2, 12, 12},
                                Region{3, cols - 17, 10, 14}, Region{rows - 14, 5, 10, 12}}) {
      EXPECT_EQ(tiling.throughTile(region, c.margin), region.of(tiling.whole))
          << "at " << region.top << ", " << region.left;
    }
  }
}

// Where stages follow one another their reaches add up, but the margin is the largest of them. And
// tolerance-mode passes widen by a pixel each, which the formula leaves to its many-pass term.
TEST(Margin, TakesTheLargestReachWhereReachesAddUp) {
  const auto toleranceMode = [](int radius, int iterations) {
    return EffectSettings{.effectKind = ToleranceMode,
                          .toleranceModeEffect = ToleranceModeSettings{radius, 0, iterations}};
  };
  const std::pair<int, EffectSettings> cases[] = {
      // The blur and the background in a row reach 7 + 6.
      {10,
       {.layerBlur = BlurStage{SelectiveMedian, 0, 0, 0, 0.5f, 4, 7},
        .shadeLayer = ShadeLayerSettings{.radius = 3}}},
      // Passes of radii 7 and 8 reach 15; of 9 and 10, 19; of 8 to 37, 675.
      {14, toleranceMode(7, 2)},
      {18, toleranceMode(9, 2)},
      {235, toleranceMode(8, 30)},
  };
  for (const auto& [margin, settings] : cases) EXPECT_EQ(renderMargin(settings), margin);
}

}  // namespace
}  // namespace Tests
