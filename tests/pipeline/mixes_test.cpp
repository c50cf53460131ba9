// Stages together, and every setting away from its neutral value, pinned by digest. Each setting of
// each block changes the result of at least one mix when it goes back to its default in
// effects/settings.h (or, where that is refused, to the least value allowed).
#include "examples/effect_job.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Runner::Frame;
using enum BlurMethod;
using enum EffectKind;

// Each enumerator's number picks a row of the table in frameOf, so a new input needs a new row at
// the same position. Color has three planes, Grey and Ramp have one.
enum class Input { Color, Grey, Ramp };  // the ramp is grey, and has every level

// The analysis values and tables come from the frame rendered, or from another one: then the ranges
// and statistics that the render reads differ from those it would measure itself.
enum class Values { Own, Foreign };

// One row of the table: what to set, which frame to render, which frame to measure, and the digest
// that must come out. Rows do not depend on one another or on their order, since rendered() makes
// a new host and new jobs for each.
struct Mix {
  const char* name;
  // Rows name just the fields they set, in the order of declaration, as designated initialisers
  // demand. What a row leaves out keeps its default from effects/settings.h, so a changed default
  // can alter the digest of a row that never mentions the field.
  EffectSettings settings;
  // Picks the frame that is rendered, whatever `values` says.
  Input input;
  // Picks just the frame that is analysed. Under Foreign the render gets the measurements of
  // another picture with the same size and plane count, so a stage that measured its own frame
  // instead of reading them would miss the digest. With Ramp both choices lead to equal frames, so
  // Foreign would test nothing more there.
  Values values;
  // Goes to the one host on which both the analysis and the render run. The rows use 1 to 4, so a
  // result that depended on how the work is divided would show up once such a row is given another
  // count.
  int workers;
  // Covers the finished frame alone, not the analysis values or the host's log. An intended change
  // of the output needs a new digest in each row it touches, and the failure message of the test
  // supplies it.
  std::uint32_t digest;
};

// Fills BlurStage by position: the three zeros take the sigma members, so that the arguments land
// in the three behind them. median(0.6f, 2, 4) gives {SelectiveMedian, 0, 0, 0, 0.6f, 2, 4}. A
// member added or moved in BlurStage would shift the values into the wrong places, and where the
// types still fit, the compiler would say nothing.
constexpr BlurStage median(float strength, int radius, int smoothRadius) {
  return {SelectiveMedian, 0, 0, 0, strength, radius, smoothRadius};
}
// The list ends after the four members that a sigma blur sets, so the median's strength and radii
// keep the defaults of BlurStage. sigmaRef(2, 18, kSquare) sets radius 2, threshold 18 and the
// square window.
constexpr BlurStage sigmaRef(int radius, int threshold, int windowShape) {
  return {SigmaMeanRef, radius, threshold, windowShape};
}
// Takes the same arguments as sigmaRef and differs in the method alone, so a row can change from
// one to the other without touching its numbers.
constexpr BlurStage sigmaSelf(int radius, int threshold, int windowShape) {
  return {SigmaMeanSelf, radius, threshold, windowShape};
}

// Short names for the two window shapes, used both by the blur helpers above and for the
// windowShape field of the sigma median effect.
constexpr int kSquare = kSquareWindow;
constexpr int kSeparable = 0;
constexpr RgbColor kBlack{};

// clang-format off
const Mix kMixes[] = {
    // The main blur per channel under posterize, which then takes the even levels alone.
    {"posterize-even-only",
     {.mainBlur = median(0.6f, 2, 4), .effectKind = Posterize,
      .posterizeEffect = PosterizeSettings{.levelsEqualPopulation = 3, .levelsEven = 5, .mix = 1, .edgeExponent = 0.4f, .smoothPasses = 2, .stretch = 0.6f}},
     Input::Color, Values::Own, 4, 0xfbdefaa3},
    // Only 82 and a few other counts of even levels round differently when they are spaced by
    // division, as with mix 1.
    {"posterize-82-even-levels",
     {.effectKind = Posterize, .posterizeEffect = PosterizeSettings{.levelsEven = 82, .mix = 1}},
     Input::Ramp, Values::Own, 1, 0x3e58225d},
    {"posterize-mixed-grey",
     {.mainBlur = sigmaSelf(2, 25, kSeparable), .lightenMode = 1, .lighten = 0.5f, .effectKind = Posterize,
      .posterizeEffect = PosterizeSettings{.levelsEqualPopulation = 6, .levelsEven = 3, .mix = 0.3f, .edgeExponent = 0.8f, .smoothPasses = 1, .stretch = 0.3f}},
     Input::Grey, Values::Own, 1, 0xf178814b},
    // Flat colours take the place of the effect, and the main blur goes back to luma.
    {"posterize-under-flat-colors",
     {.mainBlur = median(0.5f, 1, 3), .lighten = 0.4f, .effectKind = Posterize,
      .posterizeEffect = PosterizeSettings{.levelsEqualPopulation = 4, .levelsEven = 4, .mix = 0.5f},
      .thresholdLayer = ThresholdLayerSettings{.level = 0.5f, .flatColor = true}},
     Input::Color, Values::Own, 1, 0xb60a66f3},
    {"sigma-median-over-ref-blur",
     {.mainBlur = sigmaRef(2, 18, kSquare), .effectKind = SigmaMedian,
      .sigmaMedianEffect = SigmaMedianSettings{.radius = 2, .threshold = 12, .amount = 0.7f, .windowShape = kSquare}},
     Input::Color, Values::Own, 3, 0x18b580bb},
    {"sigma-median-separable",
     {.mainBlur = sigmaRef(1, 30, kSeparable), .effectKind = SigmaMedian,
      .sigmaMedianEffect = SigmaMedianSettings{.radius = 1, .threshold = 20, .amount = 1.4f}},
     Input::Grey, Values::Own, 4, 0x86808fba},
    // A balance of 0.4 runs the maximum first alone, 0.6 the minimum first alone.
    {"morph-max-first",
     {.mainBlur = sigmaSelf(1, 20, kSquare), .effectKind = MorphSmooth,
      .morphSmoothEffect = MorphSmoothSettings{.radius = 2, .balance = 0.4f, .amount = -0.7f}},
     Input::Color, Values::Own, 4, 0xc0e45379},
    {"morph-min-first",
     {.lightenMode = 1, .lighten = 0.3f, .effectKind = MorphSmooth,
      .morphSmoothEffect = MorphSmoothSettings{.radius = 1, .balance = 0.6f, .amount = -0.4f}},
     Input::Grey, Values::Own, 1, 0x63efde37},
    {"morph-both-orders-in-full",
     {.effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{.radius = 2, .balance = 0.5f, .amount = -1}},
     Input::Color, Values::Own, 1, 0xb5d4c5eb},
    {"morph-beyond-both-orders",
     {.effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{.radius = 1, .balance = 1.3f, .amount = -0.6f}},
     Input::Grey, Values::Own, 2, 0x5be4686b},
    {"rank-radius-2-less-detail",
     {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{.sharpen = 0.2f, .radius = 2, .detail = -0.4f}},
     Input::Color, Values::Own, 4, 0x213e2e14},
    {"rank-radius-9-supersampled",
     {.effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{.sharpen = 0.15f, .radius = 9, .detail = 0.3f, .highQuality = 1}},
     Input::Grey, Values::Own, 2, 0xaa7f5811},
    {"rank-after-white-point",
     {.lighten = 0.4f, .effectKind = RankSmooth, .rankSmoothEffect = RankSmoothSettings{.sharpen = 0.3f, .radius = 5, .detail = 0.6f}},
     Input::Color, Values::Own, 1, 0x979a2249},
    // Radius 0 with one pass filters at radius 1; the flat-area layer takes the effect's luma.
    {"tolerance-under-flat-areas",
     {.effectKind = ToleranceMode, .toleranceModeEffect = ToleranceModeSettings{.radius = 0, .tolerance = 10, .iterations = 1, .amount = 0.6f},
      .flatAreaLayer = FlatAreaLayerSettings{.useKindResult = true, .thinPasses = 2, .flatTolerance = 10, .soften = 0.4f, .fade = 0.3f}},
     Input::Color, Values::Own, 1, 0xc9acadbb},
    {"tolerance-pushed",
     {.effectKind = ToleranceMode, .toleranceModeEffect = ToleranceModeSettings{.radius = 3, .tolerance = 8, .iterations = 3, .amount = 1.5f}},
     Input::Grey, Values::Own, 4, 0xe29402e3},
    {"mode-partly",
     {.effectKind = ModeSmooth, .modeSmoothEffect = ModeSmoothSettings{.radius = 2, .amount = 0.6f}},
     Input::Color, Values::Own, 3, 0x3f781810},
    {"mode-pushed",
     {.effectKind = ModeSmooth, .modeSmoothEffect = ModeSmoothSettings{.radius = 1, .amount = 1.3f}},
     Input::Grey, Values::Own, 1, 0xfed71afb},
    {"median-smooth-less-detail",
     {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{.preRadius = 1, .sharpen = 0.4f, .radius = 4, .detail = -0.3f}},
     Input::Grey, Values::Own, 4, 0x31abd88a},
    {"median-smooth-supersampled",
     {.effectKind = MedianSmooth, .medianSmoothEffect = MedianSmoothSettings{.sharpen = 0.2f, .radius = 6, .detail = 0.5f, .supersample = 1}},
     Input::Color, Values::Own, 1, 0x90d6d271},
    {"color-classes-over-blur",
     {.mainBlur = median(0.5f, 1, 3), .lighten = 0.3f, .effectKind = ColorClasses,
      .colorClassEffect = ColorClassSettings{.strength = 1.2f, .thresholdShift = 0.7f}},
     Input::Color, Values::Own, 1, 0x4d8d2c26},
    {"color-classes-three-grey",
     {.lighten = 0.8f, .effectKind = ColorClasses,
      .colorClassEffect = ColorClassSettings{.strength = 0.8f, .thresholdShift = 0.3f, .threeThresholds = true}},
     Input::Grey, Values::Own, 1, 0xc48859e6},
    {"white-point-and-grey-tint",
     {.lighten = 0.9f, .tint = TintSettings{.highlight = {0.9f, 1, 1}, .shadow = {0.2f, 0, 0}}},
     Input::Grey, Values::Own, 1, 0x8e74cd2d},
    {"tint-and-halftone",
     {.tint = TintSettings{.highlight = {0.9f, 0.8f, 0.6f}, .shadow = {0.2f, 0.1f, 0.3f}},
      .halftone = HalftoneSettings{.cellSize = 3, .angleRed = 20, .angleGreen = 70, .angleBlue = 45, .supersample = 1, .fade = 0.25f, .originY = 3, .originX = -4}},
     Input::Color, Values::Own, 4, 0x522c0c85},
    {"tint-and-halftone-grey",
     {.tint = TintSettings{.highlight = {0.95f, 0.95f, 0.95f}, .shadow = {0.1f, 0.1f, 0.1f}},
      .halftone = HalftoneSettings{.cellSize = 5, .angleGrey = 30, .originY = -2, .originX = 6}},
     Input::Grey, Values::Own, 3, 0x0691b607},

    // Layers, with their blurs.
    {"pow-blend-colored-diagonal",
     {.lineColor = {0.6f, 0.2f, 0.1f}, .layerBlur = median(0.5f, 2, 3),
      .powBlendLayer = PowBlendLayerSettings{.tone = 0.3f, .radius = 2, .fade = 0.4f, .diagonal = 1}},
     Input::Color, Values::Foreign, 1, 0x35173374},
    {"pow-blend-black-on-main-blur",
     {.mainBlur = sigmaSelf(2, 20, kSquare), .layersUseMainBlur = true, .lineColor = kBlack,
      .powBlendLayer = PowBlendLayerSettings{.tone = 0.7f, .radius = 1}},
     Input::Color, Values::Own, 1, 0x8edbe570},
    {"shade-high-level",
     {.layerBlur = median(0.4f, 2, 4),
      .shadeLayer = ShadeLayerSettings{.level = 0.7f, .contrast = 0.4f, .radius = 3, .soften = 0.3f, .fade = 0.2f, .diagonal = 1}},
     Input::Color, Values::Foreign, 4, 0x36e15916},
    // The shade layer blurs its grey with the main blur, not with the layer blur.
    {"shade-low-level-on-main-blur",
     {.mainBlur = median(0.6f, 1, 3), .layersUseMainBlur = true, .lineColor = {0.4f, 0.4f, 0.4f}, .layerBlur = sigmaRef(3, 30, kSquare),
      .shadeLayer = ShadeLayerSettings{.level = 0.2f, .contrast = 0.6f, .radius = 2, .fade = 0.1f}},
     Input::Grey, Values::Foreign, 2, 0xc321fbbc},
    {"flat-areas-own-filter",
     {.lineColor = {0.1f, 0.5f, 0.9f}, .layerBlur = sigmaSelf(1, 25, kSeparable),
      .flatAreaLayer = FlatAreaLayerSettings{.radius = 2, .tolerance = 12, .iterations = 2, .thinPasses = 3, .flatTolerance = 14, .soften = 0.5f, .fade = 0.2f}},
     Input::Color, Values::Own, 1, 0x0a03025e},
    // Flat colours take the place of the lightening and the effect.
    {"threshold-flat-colors",
     {.mainBlur = median(0.5f, 2, 2), .lighten = 0.5f, .effectKind = ModeSmooth, .modeSmoothEffect = ModeSmoothSettings{.radius = 2, .amount = 1},
      .layerBlur = median(0.5f, 1, 3),
      .thresholdLayer = ThresholdLayerSettings{.level = 0.45f, .soften = 0.3f, .flatColor = true, .fade = 0.15f}},
     Input::Color, Values::Foreign, 1, 0x283c18b8},
    {"shade-threshold-flat-colors",
     {.lighten = 0.6f, .lineColor = {0.2f, 0.3f, 0.7f}, .layerBlur = median(0.5f, 2, 3),
      .shadeThresholdLayer = ShadeThresholdLayerSettings{.splitLevel = 0.4f, .level = 0.6f, .contrast = 0.3f, .radius = 2, .soften = 0.2f, .flatColor = true, .fade = 0.1f, .diagonal = 1}},
     Input::Color, Values::Foreign, 3, 0x11f9ce37},
    // A grey frame has no flat colours; the main blur, reused, runs per channel.
    {"shade-threshold-grey-on-main-blur",
     {.mainBlur = sigmaRef(1, 25, kSeparable), .effectKind = MorphSmooth, .morphSmoothEffect = MorphSmoothSettings{.radius = 1, .balance = 0.5f, .amount = -0.5f},
      .layersUseMainBlur = true,
      .shadeThresholdLayer = ShadeThresholdLayerSettings{.splitLevel = 0.5f, .level = 0.3f, .contrast = 0.5f, .radius = 1, .flatColor = true}},
     Input::Grey, Values::Own, 1, 0xc99b3a71},
    {"threshold-on-main-blur-per-channel",
     {.mainBlur = median(0.5f, 2, 3), .layersUseMainBlur = true, .lineColor = {0.3f, 0.6f, 0.2f},
      .thresholdLayer = ThresholdLayerSettings{.level = 0.55f}},
     Input::Color, Values::Foreign, 4, 0x82aaa5eb},
    {"line-art-median-flat-colors",
     {.layerBlur = sigmaSelf(2, 20, kSquare),
      .lineArtLayer = LineArtLayerSettings{.level = 0.35f, .sensitivity = 2, .radius = 3, .soften = 0.4f, .flatColor = true, .fade = 0.25f}},
     Input::Color, Values::Own, 4, 0xf1257f10},
    {"line-art-binomial-on-main-blur",
     {.mainBlur = median(0.5f, 2, 4), .layersUseMainBlur = true,
      .lineArtLayer = LineArtLayerSettings{.level = 0.3f, .smoothKind = 1, .sensitivity = 4, .radius = 2}},
     Input::Grey, Values::Foreign, 1, 0x625c903b},
    {"two-tone-lines",
     {.lineColor = {0.1f, 0.1f, 0.5f}, .layerBlur = sigmaRef(1, 20, kSeparable),
      .twoToneLineLayer = TwoToneLineLayerSettings{.lightColor = {0.9f, 0.8f, 0.3f}, .lightTone = 0.4f, .lightRadius = 2, .darkTone = 0.6f, .darkRadius = 1, .fade = 0.3f, .diagonal = 1}},
     Input::Color, Values::Own, 4, 0x15662d51},
    {"stipple-dots",
     {.lineColor = {0.7f, 0.1f, 0.1f}, .layerBlur = median(0.5f, 2, 3),
      .stipple = StippleLayerSettings{.brightness = 0.4f, .level = 0.55f, .dotSize = 2, .fade = 0.3f, .seed = 77, .originY = 5, .originX = -3, .stride = 300}},
     Input::Color, Values::Foreign, 1, 0x1090f856},
    {"stipple-grey",
     {.stipple = StippleLayerSettings{.brightness = 0.7f, .level = 0.45f, .dotSize = 1, .seed = -5, .stride = 96}},
     Input::Grey, Values::Own, 3, 0x3bc71539},
    {"every-layer-in-black",
     {.mainBlur = median(0.4f, 1, 2), .layersUseMainBlur = true,
      .powBlendLayer = PowBlendLayerSettings{.tone = 0.5f, .radius = 1, .fade = 0.5f},
      .shadeLayer = ShadeLayerSettings{.level = 0.4f, .contrast = 0.2f, .radius = 2, .soften = 0.6f, .fade = 0.5f},
      .flatAreaLayer = FlatAreaLayerSettings{.radius = 1, .tolerance = 20, .iterations = 1, .thinPasses = 1, .flatTolerance = 25, .soften = 0.3f, .fade = 0.6f},
      .thresholdLayer = ThresholdLayerSettings{.level = 0.6f, .soften = 0.5f, .fade = 0.6f},
      .shadeThresholdLayer = ShadeThresholdLayerSettings{.splitLevel = 0.6f, .level = 0.5f, .contrast = 0.4f, .radius = 1, .soften = 0.3f, .fade = 0.7f},
      .lineArtLayer = LineArtLayerSettings{.level = 0.7f, .sensitivity = 1, .radius = 1, .soften = 0.2f, .fade = 0.7f},
      .twoToneLineLayer = TwoToneLineLayerSettings{.lightColor = {1, 1, 1}, .lightTone = 0.5f, .lightRadius = 1, .darkTone = 0.5f, .darkRadius = 1, .fade = 0.4f},
      .stipple = StippleLayerSettings{.brightness = 1, .level = 0.6f, .dotSize = 1, .fade = 0.75f, .seed = 3, .stride = 96}},
     Input::Color, Values::Own, 1, 0xeb5ea20c},
};
// clang-format on

// The foreign frame has less contrast, so that its statistics and ranges are far from the own.
Frame foreignFrame(int planeCount) {
  // The size must stay that of the own frame, 48 by 40, and the plane count comes from the caller,
  // so that the measurements fit the frame they are later used on. The last argument is 11 where
  // the own frame takes 3, so the pattern differs as well as the contrast.
  Frame frame = patchyFrame(48, 40, planeCount, 11);
  for (auto& plane : frame.planes) {
    // Integer halving and a shift map 0 to 60 and 255 to 127 + 60 = 187. Each result fits in a
    // byte, so the cast never wraps, and both ends of the range move inwards: neither black nor
    // white is left in the foreign frame.
    for (std::uint8_t& sample : plane) sample = static_cast<std::uint8_t>(sample / 2 + 60);
  }
  return frame;
}

// Spreads the 256 levels over 48 * 40 = 1920 samples in reading order. That is about 7.5 samples a
// level, so no level is skipped, and a rounding that differs at a single level still reaches the
// digest. A frame with fewer than 256 samples could not hold them all.
Frame rampFrame() {
  Frame frame = flatFrame(48, 40, 1, 0);
  // The index of the last sample, 1919, is the divisor below. Dividing by the size would end the
  // ramp at 1919 * 255 / 1920 = 254 and leave out white.
  const auto last = static_cast<int>(frame.planes[0].size()) - 1;
  // Multiplying before dividing keeps the fraction until the end. Samples 0 to 7 give 0, as 7 *
  // 255 = 1785 is below 1919; sample 8 gives 2040 / 1919 = 1; and 255 comes at the last sample
  // alone. The largest product, 489345, is far within an int.
  for (int i = 0; i <= last; ++i) frame.planes[0][i] = static_cast<std::uint8_t>(i * 255 / last);
  return frame;
}

// The frames are built once, at the first call, and live until the program ends, so the reference
// stays valid for any job made from it. They are const and shared by all the mixes: a render that
// wrote into its input would spoil the rows after it.
const Frame& frameOf(Input input, Values values) {
  static const Frame frames[3][2] = {{patchyFrame(48, 40, 3, 3), foreignFrame(3)},
                                     {patchyFrame(48, 40, 1, 3), foreignFrame(1)},
                                     {rampFrame(), rampFrame()}};
  // The row is the number of the input and the column is 0 for Own and 1 for Foreign, as the
  // comparison gives a bool. Color with Foreign reads frames[0][1], the colour frame of low
  // contrast.
  return frames[static_cast<int>(input)][values == Values::Foreign];
}

// Uses two jobs: one analyses the frame that mix.values picks, the other renders the own frame
// with those results. Own mixes take the same path, so their results too are handed from job to
// job. The mix supplies frames and workers, while everything about the effect comes from
// `settings`; the test passes the mix's own.
Frame rendered(const Mix& mix, const EffectSettings& settings) {
  // Declared before both jobs, and so destroyed after them.
  TestHost host(mix.workers);
  // The analysis runs under the settings of the render, since what it measures depends on them,
  // for example on the kind of effect.
  Examples::EffectJob measuring(settings, frameOf(mix.input, mix.values), host);
  measuring.analyse();
  Examples::EffectJob job(settings, frameOf(mix.input, Values::Own), host);
  // The numbers and both tables move together, as all three come from one analysis. `job` itself
  // is never analysed: that would measure the own frame, and a Foreign mix would then render like
  // an Own one.
  job.values = measuring.values;
  job.classTable = measuring.classTable;
  job.posterizeTables = measuring.posterizeTables;
  return job.render();
}

// There is one digest for a mix and not one for each target, so all the targets that onEveryTarget
// goes through must agree to the last bit. A mismatch does not end the loop, so a single run lists
// every row that has changed.
TEST(Mixes, MatchTheirPins) {
  onEveryTarget([] {
    for (const Mix& mix : kMixes) {
      const std::uint32_t digest = digestOf(rendered(mix, mix.settings));
      // The hex output has no leading zeros: a digest of 0x0691b607 would be printed as 0x691b607,
      // which is the same number.
      EXPECT_EQ(digest, mix.digest) << mix.name << " gives 0x" << std::hex << digest;
    }
  });
}

}  // namespace
}  // namespace Tests
