/*
 * Runs whole jobs on small pictures and checks rules that a digest could not explain: what the
 * host sees, what is measured and when, when grey turns to colour, and what replaces what. Tests
 * that need just the finished picture go through rendered(), which analyses and renders in one
 * call. The others keep the job, to read its values and log or to call the pipeline's functions on
 * its settings and host. The expected result is a small literal frame, a second route to the same
 * picture, or a bound.
 */
#include <bit>
#include <climits>
#include <map>

#include "effects/stylise/layers/recipes.h"
#include "examples/effect_job.h"
#include "examples/looks.h"
#include "pipeline/frames.h"
#include "runner/png_file.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Examples::EffectJob;
using Runner::Frame;

const EffectSettings& look(std::string_view name) { return Examples::findLook(name).settings; }

Frame rendered(const EffectSettings& settings, const Frame& frame) {
  TestHost host;
  return EffectJob(settings, frame, host).analyseAndRender();
}

// The logs are of a colour frame of 40 rows on 4 workers; see TestHost::log. Each step of a render
// reports and asks once; `during` is what follows within a step.
TEST(Render, TheHostSeesProgressChecksAndBandRuns) {
  struct Case {
    const char* look;
    std::string analysis;
    // Keyed by step number, 0 to 9. A step without an entry adds just its own number and question
    // mark.
    std::map<int, std::string> during;
  };
  const Case cases[] = {
      {"tint", "???", {}},
      {"selective-median", "???[4]?[4]?[4]?[2]?", {{1, "?[4]?[4]?[4]?[2]"}}},
      {"sigma-ref-separable", "???[4]?[4]?[4]?[4]??", {{1, "?[4]?[4]?[4]?[4]?"}}},
      {"lighten-white-point", "???[4][4][4]?", {{2, "[4][4][4][4][4][4]"}}},
      {"sigma-median", "???", {{3, "?[2]?[2]?[2]?[2]?[2]?[2]?[2]?[2]?"}}},
      {"morph-smooth", "???", {{3, "?[4][4]?[4][4]?[4][4]?[4][4]?[4][4]?[4][4]?[4][4]?[4][4]?"}}},
      {"rank-smooth-supersampled", "???", {{3, "?[2][2]?[2][2]?[2]"}}},
      {"tolerance-mode", "???", {{3, "?[3]?[3]?[3]?[3]?"}}},
      {"mode-smooth", "???", {{3, "?[4]?[4]?[4]?[4]?[4]?"}}},
      {"median-smooth", "???", {{3, "?[4]?[4][4]?[4][4]?[4]"}}},
      {"color-classes-three",
       "???[4][4][4]?[4][4][4]?[4][4][4]??[4][4][4]?[4][4][4]",
       {{1, "?[4][4][4]?[4][4][4]?[4][4][4]?"}, {3, "[4][4][4][4][4][4]3?"}}},
      {"posterize-lightened", "???[4][4][4]??", {{2, "[4][4][4][4][4][4]"}, {3, "?[4][4]"}}},
      {"halftone", "???", {{4, "[4][4][4]"}}},
      {"shade",
       "???[4][4][4]?[4]?[4]?[4]?[4]",
       {{6, "[4][4][4]?[4]?[4]?[4]?[4]?[4]?[4]?[4]?[4]?[4]"}}},
      {"flat-area-color", "???", {{7, "?[3]?[3]?[3]?[3]??"}}},
      {"two-tone-lines",
       "???",
       {{5, "?[4]?[4]?[4]?[4]?"}, {7, "?[4]?[4]??[4]?[4]?[4]?[4]?[4]??[4]?[4]?[4]?[4]"}}},
      {"line-art-binomial", "???", {{8, "[3]"}}},
      {"stipple-dots", "???", {{8, "[4][4]"}}},
  };
  const Frame frame = patchyFrame(30, 40, 3);
  for (const Case& c : cases) {
    TestHost host(4);
    EffectJob job(look(c.look), frame, host);
    job.analyse();
    // Takes the log and leaves it empty, so that the marks of the analysis do not stand in front
    // of those of the render.
    EXPECT_EQ(std::exchange(host.log, {}), c.analysis) << c.look;
    job.render();
    std::string expected;
    for (int step = 0; step < 10; ++step) {
      // For selective-median, step 1 gives "1?" and then "?[4]?[4]?[4]?[2]", followed directly by
      // "2?" of the next step.
      expected += std::to_string(step) + '?' + (c.during.contains(step) ? c.during.at(step) : "");
    }
    EXPECT_EQ(host.log, expected) << c.look;
  }
}

TEST(Render, WithoutTablesTheKindsMeasureTheirOwn) {
  const Frame frame = patchyFrame(30, 20, 3);
  for (const char* name : {"color-classes", "color-classes-three", "posterize"}) {
    TestHost host;
    EffectJob job(look(name), frame, host);
    const Frame expected = job.analyseAndRender();
    // The null pointers stand where the tables would go. Neither call has a table to fill or read,
    // so the render must work them out again and still match the job that passed them along.
    const AnalysisResults values = analyseImage(nullptr, nullptr, job.settings, job.host);
    const PlaneSet out = renderImage(values, nullptr, nullptr, job.settings, job.host);
    EXPECT_EQ(Frame::take(EffectJob::describe(out), host), expected) << name;
  }
}

TEST(Render, UnknownMethodsAndKindsAndFadedLayersPassTheFrameOn) {
  const Frame frame = patchyFrame(9, 9, 3);
  // The negative radius must do no harm either, since a method that is not known runs no blur.
  const BlurStage unknown{.method = BlurMethod{7}, .sigmaRadius = -1};
  EXPECT_EQ(rendered({.mainBlur = unknown,
                      .effectKind = EffectKind{-1},
                      .halftone = HalftoneSettings{.fade = 1},
                      .stipple = StippleLayerSettings{.fade = NAN}},
                     frame),
            frame);
  // An unknown layer blur must act like none at all, while the layer itself is still drawn.
  EXPECT_EQ(
      rendered({.layerBlur = unknown, .thresholdLayer = ThresholdLayerSettings{.level = 0.5f}},
               frame),
      rendered({.thresholdLayer = ThresholdLayerSettings{.level = 0.5f}}, frame));
}

TEST(Render, AGreyFrameTurnsToColorOnlyForColoredInk) {
  const Frame grey = patchyFrame(30, 20, 1);
  const auto planeCount = [&](const EffectSettings& s) { return rendered(s, grey).planes.size(); };
  EXPECT_EQ(planeCount(look("flat-area-color")), 3U);
  // A coloured ink that no layer uses leaves the frame grey.
  EXPECT_EQ(planeCount({.lineColor = {1, 0, 0}}), 1U);
  // A layer with coloured ink is enough, even when it has faded out altogether: the plane count
  // follows from the settings and not from what is drawn.
  EXPECT_EQ(
      planeCount({.lineColor = {1, 0, 0}, .thresholdLayer = ThresholdLayerSettings{.fade = 1.5f}}),
      3U);
  // The light ink counts as well as the line colour. Red and blue are equal here, so a test for
  // grey that left out green would miss it.
  EXPECT_EQ(
      planeCount({.twoToneLineLayer = TwoToneLineLayerSettings{.lightColor = {0.2f, 0.3f, 0.2f}}}),
      3U);

  // Black inks paint the grey 0, just as they do on the same picture in colour.
  const EffectSettings blackInks{.twoToneLineLayer =
                                     TwoToneLineLayerSettings{.lightRadius = 1, .darkRadius = 2}};
  const Frame inGrey = rendered(blackInks, grey);
  // Three copies of the grey plane make the same picture in colour.
  const Frame inColor = rendered(blackInks, {30, 20, {3, grey.planes[0]}});
  EXPECT_EQ(inGrey, (Frame{30, 20, {1, inColor.planes[0]}}));
  // Makes sure that the layer drew something; otherwise the comparison above would hold for two
  // untouched frames.
  EXPECT_NE(inGrey, grey);
}

TEST(Render, FlatColorsReplaceTheLighteningAndTheEffect) {
  const Frame frame{2, 1, {{100, 60}, {0, 60}, {0, 60}}};
  const EffectSettings settings{
      .lighten = 0.5f,
      .effectKind = EffectKind::RankSmooth,
      .thresholdLayer = ThresholdLayerSettings{.level = -9, .flatColor = true}};
  // At level -9 no ink lands, so the flat colours show alone: (100, 0, 0) becomes full red and the
  // grey (60, 60, 60) becomes white. A lightening or effect that still ran would have no place in
  // these values.
  EXPECT_EQ(rendered(settings, frame), (Frame{2, 1, {{255, 255}, {0, 255}, {0, 255}}}));
}

// With flat colours a colour frame has no effect kind, and so its analysis measures none: the
// values, the host's log and the memory asked for are those of no kind, and the class table stays
// clear.
TEST(Render, FlatColorsLeaveTheEffectUnmeasured) {
  const Frame frame = patchyFrame(30, 20, 3);
  const auto analysed = [&](EffectKind kind, EffectSettings settings) {
    TestHost host(4);
    // Used as a counter: it goes down with the allocations, so INT_MAX minus what is left is the
    // number made. Starting this high, it never reaches the failure.
    host.allocationsUntilFailure = INT_MAX;
    settings.effectKind = kind;
    // Given for both kinds, so that the two analyses compared differ in nothing but the kind.
    settings.colorClassEffect = ColorClassSettings{1, 0.5f, true};
    EffectJob job(settings, frame, host);
    job.analyse();
    return std::tuple(std::bit_cast<AnalysisValues>(job.values), job.classTable, host.log,
                      INT_MAX - host.allocationsUntilFailure);
  };
  for (const EffectSettings& flat :
       {EffectSettings{.thresholdLayer = ThresholdLayerSettings{.flatColor = true}},
        {.shadeThresholdLayer = ShadeThresholdLayerSettings{.flatColor = true}},
        {.lineArtLayer = LineArtLayerSettings{.flatColor = true}}}) {
    EXPECT_EQ(analysed(EffectKind::ColorClasses, flat), analysed(EffectKind::NoEffect, flat));
  }
}

// Level 0 is the dark end of the shade layers' range, where their target stays below white: as
// just above 0, their masks ink almost nothing of the card.
TEST(Render, ShadeLayersAtLevelZeroAimBelowWhite) {
  const Frame card = Runner::readPng(ORU_TEST_DATA "/card-rgb.png").frame;
  const std::size_t samples = card.planes.size() * card.planes[0].size();
  // Counts samples and not pixels: a colour pixel can add up to three. The limit below, a
  // twentieth of all samples, is on the same scale.
  const auto inked = [&](const EffectSettings& settings) {
    const Frame result = rendered(settings, card);
    std::size_t changed = 0;
    for (std::size_t c = 0; c < card.planes.size(); ++c) {
      for (std::size_t i = 0; i < card.planes[c].size(); ++i)
        changed += result.planes[c][i] != card.planes[c][i];
    }
    return changed;
  };
  // 0 is tried next to a value just above it, as a special case for exactly zero would show in one
  // and not in the other.
  for (const float level : {0.0f, 0.001f}) {
    SCOPED_TRACE(level);
    EXPECT_LT(inked({.shadeLayer = ShadeLayerSettings{.level = level}}), samples / 20);
    EXPECT_LT(inked({.shadeThresholdLayer = ShadeThresholdLayerSettings{.level = level}}),
              samples / 20);
  }
}

// All layers at once equal one at a time, each over the last one's output, only in the right order:
// their roundings and the two-tone layer's white ink do not commute.
TEST(Render, LayersAreDrawnInOrder) {
  const Frame frame = patchyFrame(40, 30, 3);
  EffectSettings all{
      .lineColor = {0.9f, 0.2f, 0.4f},
      .powBlendLayer = PowBlendLayerSettings{.radius = 1, .fade = 0.5f},
      .shadeLayer = ShadeLayerSettings{.level = 0.3f, .contrast = 0.5f, .radius = 2, .fade = 0.45f},
      .flatAreaLayer = FlatAreaLayerSettings{.thinPasses = 3, .flatTolerance = 30, .fade = 0.55f},
      .thresholdLayer = ThresholdLayerSettings{.level = 0.6f, .fade = 0.6f},
      .shadeThresholdLayer =
          ShadeThresholdLayerSettings{
              .splitLevel = 0.6f, .level = 0.3f, .radius = 2, .fade = 0.65f},
      .lineArtLayer = LineArtLayerSettings{.level = 0.7f, .radius = 2, .fade = 0.7f},
      .twoToneLineLayer =
          TwoToneLineLayerSettings{
              .lightColor = {1, 1, 1}, .lightRadius = 1, .darkRadius = 1, .fade = 0.4f},
      .stipple = StippleLayerSettings{.brightness = 1, .level = 0.6f, .dotSize = 1, .fade = 0.75f}};
  TestHost host;
  EffectJob job(all, frame, host);
  const Frame expected = job.analyseAndRender();

  // The image and layer calls below are not given a host, so the guard is made before them and
  // lasts to the end of the test.
  const Plugin::HostGuard guard(job.host);
  const Image input = imageFromPlaneSet(job.settings.planes);
  Image output = input;
  // These settings have no main blur, lightening or effect, so the plain input serves for both
  // images in front of the output. The layers draw on `output` itself, which is read back at the
  // end.
  LayerFrame layers{all, job.values, input, input, std::nullopt, output};
  drawPowBlendLayer(*all.powBlendLayer, layers);
  drawShadeLayer(*all.shadeLayer, layers);
  drawFlatAreaLayer(*all.flatAreaLayer, layers);
  // Comes before the threshold layers, although its field stands after theirs in EffectSettings:
  // the order of drawing is not the order of declaration. Each call works on what the calls before
  // it left, so moving one changes the result.
  drawTwoToneLineLayer(*all.twoToneLineLayer, layers);
  drawThresholdLayer(*all.thresholdLayer, layers);
  drawShadeThresholdLayer(*all.shadeThresholdLayer, layers);
  drawLineArtLayer(*all.lineArtLayer, layers);
  drawStippleLayer(*all.stipple, layers);
  for (int c = 0; c < 3; ++c)
    EXPECT_TRUE(std::ranges::equal(output.planes[c].samples(), expected.planes[c]));
}

TEST(Render, ColorsAndSofteningOutOfRangeSaturate) {
  const Frame frame{2, 1, {{0, 255}, {0, 255}, {0, 255}}};
  // The shadow colour replaces black and the highlight white, each clamped to 0 to 1. Green turns
  // round: shadow 2 makes 0 into 255, and highlight -1 makes 255 into 0. 1e30 lies far outside the
  // range of an int, so it has to be clamped before any conversion to one.
  EXPECT_EQ(rendered({.tint = TintSettings{{2, -1, 1e30f}, {-1, 2, 0}}}, frame),
            (Frame{2, 1, {{0, 255}, {255, 0}, {0, 255}}}));
  // The ink (2, -1, 0) is clamped to full red, which the white pixel takes on entirely, while the
  // black one stays black.
  EXPECT_EQ(rendered({.lineColor = {2, -1, 0},
                      .thresholdLayer = ThresholdLayerSettings{.level = 0.6f, .soften = 9}},
                     frame),
            (Frame{2, 1, {{0, 255}, {0, 0}, {0, 0}}}));
}

}  // namespace
}  // namespace Tests
