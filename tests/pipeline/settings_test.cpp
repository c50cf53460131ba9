/*
 * Checks how the pipeline treats effect settings: which values are refused and under what name,
 * which odd ones pass, what an analysis writes to its tables, and how wide a margin a render
 * needs. The settings and table tests build an EffectJob from settings, a small patterned frame
 * and a TestHost, then run its analysis and render. A render reads what the last analysis left in
 * the job, so some tests change settings or tables between the two. The margin test works from the
 * settings alone, with no job or host.
 */
#include <gmock/gmock.h>

#include <cfloat>
#include <cmath>

#include "examples/effect_job.h"
#include "host/exceptions.h"
#include "pipeline/margin.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using enum EffectKind;
using enum BlurMethod;

// With flatColor set the effect kind no longer counts: ModeSmooth may then lack its settings
// block, and ModeSmoothSettings{9} leaves the margin at 1, where {2} without it already gives 8.
constexpr ThresholdLayerSettings kFlatColors{.flatColor = true};

// Each limit from both sides: the first value past it is refused, and the last one that it allows
// renders.
TEST(Settings, AreRefusedByNameBeforeAnyWork) {
  struct Limit {
    const char* field;
    EffectSettings refused;
    EffectSettings allowed;
    // For a render whose posterize tables an analysis with these measured.
    std::optional<PosterizeSettings> analysedWith = std::nullopt;
  };
  // The next float up is the first above 5/3, so the refused and the allowed value are one float
  // apart. With ColorClasses the limit is 2 and excludes 2 itself, hence the step downwards there.
  constexpr float kLastLighten = 5.0f / 3;  // just below 5/3
  constexpr ColorClassSettings kClasses{1};
  // A row's two settings differ in the named field alone, so nothing else can explain the refusal.
  // A limit counts only while its stage is in use: layerBlur therefore needs a shadeLayer that
  // reads it, and lineColor a thresholdLayer.
  const Limit cases[] = {
      {"mainBlur.sigmaRadius",
       {.mainBlur = BlurStage{.sigmaRadius = -1}},
       {.mainBlur = BlurStage{.sigmaRadius = 0}}},
      {"layerBlur.smoothRadius",
       {.layerBlur = BlurStage{.method = SelectiveMedian, .strength = 1, .smoothRadius = -1},
        .shadeLayer = ShadeLayerSettings{}},
       {.layerBlur = BlurStage{.method = SelectiveMedian, .strength = 1, .smoothRadius = 0},
        .shadeLayer = ShadeLayerSettings{}}},
      {"lighten", {.lighten = std::nextafter(kLastLighten, 2.0f)}, {.lighten = kLastLighten}},
      {"lighten",
       {.lighten = 2, .effectKind = ColorClasses, .colorClassEffect = kClasses},
       {.lighten = std::nextafter(2.0f, 0.0f),
        .effectKind = ColorClasses,
        .colorClassEffect = kClasses}},
      {"modeSmoothEffect",
       {.effectKind = ModeSmooth},
       {.effectKind = ModeSmooth, .modeSmoothEffect = ModeSmoothSettings{}}},
      {"sigmaMedianEffect.threshold",
       {.effectKind = SigmaMedian, .sigmaMedianEffect = SigmaMedianSettings{1, -1}},
       {.effectKind = SigmaMedian, .sigmaMedianEffect = SigmaMedianSettings{1, 0}}},
      {"morphSmoothEffect.amount",
       {.effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{1, 0, NAN}},
       {.effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{1, 0, 0}}},
      {"rankSmoothEffect.radius",
       {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{}},
       {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{.radius = 1}}},
      {"toleranceModeEffect.tolerance",
       {.effectKind = ToleranceMode, .toleranceModeEffect = ToleranceModeSettings{1, -1, 1}},
       {.effectKind = ToleranceMode, .toleranceModeEffect = ToleranceModeSettings{1, 0, 1}}},
      {"medianSmoothEffect.preRadius",
       {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{-1, 0, 1}},
       {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{0, 0, 1}}},
      {"medianSmoothEffect.radius",
       {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{}},
       {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{.radius = 1}}},
      {"posterizeEffect.levelsEqualPopulation",
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{1, 2, 0.5f}},
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{2, 2, 0.5f}}},
      {"posterizeEffect.levelsEven",
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{2, 1, 0.5f}},
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{2, 2, 0.5f}}},
      {"posterizeEffect.mix",
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{4, 4, 0.5f}},
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{4, 4, 0}},
       PosterizeSettings{4, 4, 0}},
      {"posterizeEffect.stretch",
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{4, 4, 0.5f, 0, 0, 1}},
       {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{4, 4, 0.5f}},
       PosterizeSettings{4, 4, 0.5f}},
      {"tint.shadow",
       {.tint = TintSettings{.shadow = {0, 0, NAN}}},
       {.tint = TintSettings{.shadow = {0, 0, 0}}}},
      {"halftone.cellSize", {.halftone = HalftoneSettings{31}}, {.halftone = HalftoneSettings{30}}},
      {"halftone.cellSize", {.halftone = HalftoneSettings{-1}}, {.halftone = HalftoneSettings{0}}},
      {"halftone.angleRed",
       {.halftone = HalftoneSettings{1, INFINITY}},
       {.halftone = HalftoneSettings{1, FLT_MAX}}},
      {"lineColor",
       {.lineColor = {NAN}, .thresholdLayer = ThresholdLayerSettings{}},
       {.lineColor = {0}, .thresholdLayer = ThresholdLayerSettings{}}},
      {"powBlendLayer.tone",
       {.powBlendLayer = PowBlendLayerSettings{NAN}},
       {.powBlendLayer = PowBlendLayerSettings{0}}},
      {"shadeLayer.radius",
       {.shadeLayer = ShadeLayerSettings{.radius = -1}},
       {.shadeLayer = ShadeLayerSettings{.radius = 0}}},
      {"twoToneLineLayer.darkRadius",
       {.twoToneLineLayer = TwoToneLineLayerSettings{.darkRadius = -1}},
       {.twoToneLineLayer = TwoToneLineLayerSettings{.darkRadius = 0}}},
      {"lineArtLayer.radius",
       {.lineArtLayer = LineArtLayerSettings{.radius = -1}},
       {.lineArtLayer = LineArtLayerSettings{.radius = 0}}},
      {"stipple.dotSize",
       {.stipple = StippleLayerSettings{}},
       {.stipple = StippleLayerSettings{.dotSize = 1}}},
  };
  const Runner::Frame frame = patchyFrame(4, 4, 3);
  for (const auto& [field, refused, allowed, analysedWith] : cases) {
    SCOPED_TRACE(field);
    TestHost host;
    Examples::EffectJob job(refused, frame, host);
    const auto refusal = testing::ThrowsMessage<Exception>(testing::StartsWith(field));
    // What a posterize render lacks shows only against its tables, so these rows analyse with one
    // block and render with another. An analysis at mix 0 passes, and the render at mix 0.5 is
    // then refused for posterizeEffect.mix.
    if (analysedWith) {
      job.settings.posterizeEffect = analysedWith;
      job.analyse();
      job.settings.posterizeEffect = refused.posterizeEffect;
      host.log.clear();
    } else {
      EXPECT_THAT([&] { job.analyse(); }, refusal);
    }
    EXPECT_THAT([&] { job.render(); }, refusal);
    EXPECT_EQ(host.log, "");
    // Three planes in, three out: a stopped render would give an empty frame, so the count shows
    // that the allowed side ran to its end.
    EXPECT_EQ(Examples::EffectJob(allowed, frame, host).analyseAndRender().planes.size(), 3U);
  }
}

TEST(Settings, StayAllowedWhereTheyAreDefinedOrUnused) {
  // These values are out of range elsewhere or look it, but here they are unread or have a
  // meaning. At mix 1 posterize uses the even levels alone, so 0 equal-population levels pass; a
  // lighten of 3 is past 5/3, yet passes with lightenMode 1; a layerBlur that no active layer
  // reads is not checked.
  const EffectSettings cases[] = {
      {.mainBlur = BlurStage{.sigmaRadius = 1, .sigmaThreshold = -1}},
      {.mainBlur = BlurStage{.method = SelectiveMedian, .strength = NAN, .radius = -1}},
      {.lightenMode = 1, .lighten = 3},
      {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{NAN, 1, NAN}},
      {.effectKind = ToleranceMode, .toleranceModeEffect = ToleranceModeSettings{.iterations = -2}},
      {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{0, 2, 1}},
      {.effectKind = ModeSmooth, .thresholdLayer = kFlatColors},
      {.lineColor = {NAN},
       .layerBlur = BlurStage{.sigmaRadius = -1},
       .stipple = StippleLayerSettings{.fade = NAN}},
  };
  const Runner::Frame frame = patchyFrame(4, 4, 3);
  for (const EffectSettings& settings : cases) {
    TestHost host;
    EXPECT_EQ(Examples::EffectJob(settings, frame, host).analyseAndRender().planes.size(), 3U);
  }
}

TEST(Tables, AnAnalysisLeavesWhatItDoesNotMeasure) {
  const Runner::Frame frame = patchyFrame(9, 7, 3);
  TestHost host;
  Examples::EffectJob job({.effectKind = Posterize}, frame, host);
  const auto measured = [&](const PosterizeSettings& block, PosterizeTables tables) {
    job.settings.posterizeEffect = block;
    job.posterizeTables = std::move(tables);
    job.analyse();
    return job.posterizeTables;
  };
  // Mix 1 with stretch 1 measures the even levels and the contrast but no equal-population levels;
  // mix 0 without stretch, below, does just the reverse.
  const PosterizeTables evenStretched = measured({3, 4, 1, 0, 0, 1}, {});
  PosterizeTables both = measured({5, 2, 0}, {});
  both.evenThresholds = evenStretched.evenThresholds;
  both.evenValues = evenStretched.evenValues;
  both.contrastLo = evenStretched.contrastLo;
  both.contrastHi = evenStretched.contrastHi;
  both.contrastMeasured = true;
  // Here the analysis starts from tables that are already filled. Had it reset them first, the
  // even levels and the contrast would be gone and the two would differ.
  EXPECT_EQ(measured({5, 2, 0}, evenStretched), both);

  // Stale, but with all that this render reads.
  job.settings.posterizeEffect = PosterizeSettings{5, 2, 0.5f, 0, 0, 1};
  // Mix 0.5 with stretch reads both kinds of levels and the contrast. The even part was measured
  // for 4 levels and the block now asks for 2, which the render accepts as long as the tables are
  // there.
  EXPECT_EQ(job.render().planes.size(), 3U);
}

TEST(Tables, TheClassTableIsClearedWhenAMeasurementStarts) {
  const Runner::Frame frame = patchyFrame(9, 7, 3);
  TestHost host;
  Examples::EffectJob job(
      {.effectKind = ColorClasses, .colorClassEffect = ColorClassSettings{1, 0.5f, true}}, frame,
      host);
  host.allocationsUntilFailure = INT_MAX;
  job.analyse();
  const ColorClassTable measured = job.classTable;
  // The third row must hold something, or the last check could not tell a cleared row from a
  // measured one.
  ASSERT_NE(measured[2], ColorClassTable::value_type{});
  // With 5 allocations the countdown stands at INT_MAX - 5, which gives 4: the next run may then
  // make four, and the fifth, its last, fails.
  const int lastAllocation = INT_MAX - host.allocationsUntilFailure - 1;

  // That is in the last of the three passes, when the rows of the other two are written.
  std::ranges::fill(job.classTable, std::array<std::uint8_t, 8>{7, 7, 7, 7, 7, 7, 7, 7});
  host.allocationsUntilFailure = lastAllocation;
  EXPECT_THROW(job.analyse(), std::bad_alloc);
  // The first two rows were measured anew before the failure, and the third is zero. A 7 left in
  // it would mean that a failed analysis can leave an older frame's values in the table.
  EXPECT_EQ(job.classTable, (ColorClassTable{measured[0], measured[1], {}}));
}

TEST(Margin, IsTheLargestReachOfTheActiveStages) {
  const auto toleranceMode = [](int iterations) {
    return EffectSettings{.effectKind = ToleranceMode,
                          .toleranceModeEffect = ToleranceModeSettings{3, 0, iterations}};
  };
  // The layer works on the kind's result, so the two reaches follow one another and add up: 56 for
  // ten passes and 18 for the layer, 74 in all.
  EffectSettings reusing = toleranceMode(10);
  reusing.flatAreaLayer = FlatAreaLayerSettings{.useKindResult = true};
  // The strength of 0.5 makes this blur count; the first case has the same method at strength 0
  // and needs no margin. A shade layer at fade 1 ignores it too.
  constexpr BlurStage kWide{SelectiveMedian, 0, 0, 0, 0.5f, 3, 70};

  // The first member is the expected margin in pixels. A kind without its settings block adds
  // nothing, as MorphSmooth shows near the end. The window's shape matters as well: SigmaMeanRef
  // with radius 3 needs 24, but 16 with the square window. For a radius or pass count of INT_MAX
  // the margin must stop at INT_MAX, where plain int arithmetic would overflow.
  const std::pair<int, EffectSettings> cases[] = {
      {0, {.mainBlur = BlurStage{SelectiveMedian, 0, 0, 0, 0, 3, 7}}},
      {16, {.mainBlur = BlurStage{SigmaMeanRef, 3, 0, kSquareWindow}}},
      {24, {.mainBlur = BlurStage{SigmaMeanRef, 3}}},
      {15, {.mainBlur = BlurStage{SigmaMeanSelf, 4, 0, kSquareWindow}}},
      {14, {.mainBlur = BlurStage{SigmaMeanSelf, 4}}},
      {24, {.effectKind = SigmaMedian, .sigmaMedianEffect = SigmaMedianSettings{1}}},
      {1, {.effectKind = ColorClasses, .colorClassEffect = ColorClassSettings{}}},
      {10, {.effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{2}}},
      {6, {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{0, 2}}},
      {8, {.effectKind = ModeSmooth, .modeSmoothEffect = ModeSmoothSettings{2}}},
      {12, {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{1, 0, 3}}},
      {4, {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{.smoothPasses = 2}}},
      {6, toleranceMode(1)},
      {77, toleranceMode(15)},
      {217, toleranceMode(30)},
      {56 + 18, reusing},
      {26, {.flatAreaLayer = FlatAreaLayerSettings{.iterations = 1, .thinPasses = 3}}},
      {1,
       {.effectKind = ModeSmooth,
        .modeSmoothEffect = ModeSmoothSettings{9},
        .thresholdLayer = kFlatColors}},
      {0, {.layerBlur = kWide, .shadeLayer = ShadeLayerSettings{.fade = 1}}},
      {70, {.layerBlur = kWide, .shadeLayer = ShadeLayerSettings{}}},
      {10, {.powBlendLayer = PowBlendLayerSettings{0, 3}}},
      {12, {.shadeThresholdLayer = ShadeThresholdLayerSettings{.radius = 4}}},
      {18, {.twoToneLineLayer = TwoToneLineLayerSettings{.lightRadius = 3, .darkRadius = 7}}},
      {8, {.lineArtLayer = LineArtLayerSettings{.radius = 5}}},
      {2, {.stipple = StippleLayerSettings{.dotSize = 3}}},
      {0, {.effectKind = MorphSmooth}},
      {INT_MAX, {.mainBlur = BlurStage{SigmaMeanRef, INT_MAX}}},
      {INT_MAX, toleranceMode(INT_MAX)},
  };
  for (const auto& [margin, settings] : cases) EXPECT_EQ(renderMargin(settings), margin);
}

}  // namespace
}  // namespace Tests
