/*
 * Keeps a table of named effect settings, fixed at compile time, and hands it out whole or one
 * entry at a time. The entries carry no planes: a caller such as EffectJob copies the settings and
 * fills in the planes of its own frame, so the table itself stays unchanged and can serve many
 * jobs. Each entry names just the fields that it needs, and these must stand in the order in which
 * their structs declare them, or the designated initialisers do not compile. The names also serve
 * as file names in the gallery and as job names in the benchmark.
 */
#include "examples/looks.h"

#include <stdexcept>
#include <string>

namespace Examples {
namespace {

using namespace Oru;
using enum BlurMethod;

// A field that is not named is 0.
constexpr Look kLooks[] = {
    {"selective-median",
     {.mainBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.25f, .radius = 3, .smoothRadius = 7}}},
    {"sigma-ref-square",
     {.mainBlur = BlurStage{.method = SigmaMeanRef,
                            .sigmaRadius = 3,
                            .sigmaThreshold = 20,
                            .windowShape = kSquareWindow}}},
    {"sigma-ref-separable",
     {.mainBlur = BlurStage{.method = SigmaMeanRef, .sigmaRadius = 4, .sigmaThreshold = 20}}},
    {"sigma-self-square",
     {.mainBlur = BlurStage{.method = SigmaMeanSelf,
                            .sigmaRadius = 3,
                            .sigmaThreshold = 20,
                            .windowShape = kSquareWindow}}},
    {"sigma-self-separable",
     {.mainBlur = BlurStage{.method = SigmaMeanSelf, .sigmaRadius = 4, .sigmaThreshold = 20}}},
    {"lighten-mix", {.lightenMode = 1, .lighten = 0.6f}},
    {"sigma-median",
     {.effectKind = EffectKind::SigmaMedian,
      .sigmaMedianEffect =
          SigmaMedianSettings{
              .radius = 1, .threshold = 14, .amount = 0.8f, .windowShape = kSquareWindow}}},
    {"sigma-median-separable",
     {.effectKind = EffectKind::SigmaMedian,
      .sigmaMedianEffect = SigmaMedianSettings{.radius = 3, .threshold = 15, .amount = 1.3f}}},
    {"morph-smooth",
     {.effectKind = EffectKind::MorphSmooth,
      .morphSmoothEffect = MorphSmoothSettings{.radius = 2, .balance = 0.5f, .amount = -0.8f}}},
    {"rank-smooth",
     {.effectKind = EffectKind::RankSmooth,
      .rankSmoothEffect = RankSmoothSettings{.sharpen = 0.1f, .radius = 4, .detail = 0.5f}}},
    {"rank-smooth-supersampled",
     {.effectKind = EffectKind::RankSmooth,
      .rankSmoothEffect = RankSmoothSettings{.sharpen = 0.1f, .radius = 8, .highQuality = 1}}},
    {"tolerance-mode",
     {.effectKind = EffectKind::ToleranceMode,
      .toleranceModeEffect =
          ToleranceModeSettings{.radius = 2, .tolerance = 12, .iterations = 4, .amount = 1}}},
    {"mode-smooth",
     {.effectKind = EffectKind::ModeSmooth,
      .modeSmoothEffect = ModeSmoothSettings{.radius = 2, .amount = 0.9f}}},
    {"median-smooth",
     {.effectKind = EffectKind::MedianSmooth,
      .medianSmoothEffect =
          MedianSmoothSettings{.preRadius = 1, .sharpen = 0.5f, .radius = 3, .detail = 0.5f}}},
    {"median-smooth-supersampled",
     {.effectKind = EffectKind::MedianSmooth,
      .medianSmoothEffect =
          MedianSmoothSettings{
              .preRadius = 2, .sharpen = 0.3f, .radius = 5, .detail = 0.4f, .supersample = 1}}},
    {"lighten-white-point", {.lighten = 0.5f}},
    {"color-classes",
     {.mainBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.7f, .radius = 2, .smoothRadius = 4},
      .lighten = 0.4f,
      .effectKind = EffectKind::ColorClasses,
      .colorClassEffect = ColorClassSettings{.strength = 1.6f, .thresholdShift = 0.5f}}},
    {"color-classes-three",
     {.mainBlur = BlurStage{.method = SigmaMeanRef,
                            .sigmaRadius = 2,
                            .sigmaThreshold = 15,
                            .windowShape = kSquareWindow},
      .lighten = 0.7f,
      .effectKind = EffectKind::ColorClasses,
      .colorClassEffect =
          ColorClassSettings{.strength = 2, .thresholdShift = 0.6f, .threeThresholds = true}}},
    {"posterize",
     {.mainBlur = BlurStage{.method = SigmaMeanSelf, .sigmaRadius = 3, .sigmaThreshold = 20},
      .effectKind = EffectKind::Posterize,
      .posterizeEffect = PosterizeSettings{.levelsEqualPopulation = 5,
                                           .levelsEven = 4,
                                           .mix = 0.4f,
                                           .edgeExponent = 0.3f,
                                           .smoothPasses = 2,
                                           .stretch = 0.5f}}},
    {"posterize-lightened",
     {.lighten = 0.8f,
      .effectKind = EffectKind::Posterize,
      .posterizeEffect = PosterizeSettings{.levelsEqualPopulation = 6,
                                           .levelsEven = 6,
                                           .edgeExponent = 0.5f,
                                           .smoothPasses = 1}}},
    {"tint",
     {.tint = TintSettings{.highlight = {1, 0.92f, 0.75f}, .shadow = {0.15f, 0.05f, 0.25f}}}},
    {"halftone",
     {.halftone =
          HalftoneSettings{.cellSize = 4, .angleRed = 15, .angleGreen = 75, .angleGrey = 45}}},
    {"halftone-supersampled",
     {.halftone = HalftoneSettings{.cellSize = 3,
                                   .angleRed = 15,
                                   .angleGreen = 75,
                                   .angleGrey = 45,
                                   .supersample = 1,
                                   .fade = 0.3f,
                                   .originY = -5,
                                   .originX = 7}}},
    {"pow-blend",
     {.mainBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.7f, .radius = 3, .smoothRadius = 7},
      .layersUseMainBlur = true,
      .powBlendLayer = PowBlendLayerSettings{.tone = 0.3f, .radius = 3}}},
    {"pow-blend-diagonal",
     {.lineColor = {0.3f, 0.1f, 0},
      .layerBlur = BlurStage{.method = SigmaMeanSelf,
                             .sigmaRadius = 2,
                             .sigmaThreshold = 15,
                             .windowShape = kSquareWindow},
      .powBlendLayer =
          PowBlendLayerSettings{.tone = 0.6f, .radius = 2, .fade = 0.1f, .diagonal = 1}}},
    {"shade",
     {.layerBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.5f, .radius = 2, .smoothRadius = 4},
      .shadeLayer =
          ShadeLayerSettings{
              .level = 0.4f, .contrast = 0.3f, .radius = 4, .soften = 0.5f, .diagonal = 1}}},
    {"flat-area",
     {.effectKind = EffectKind::ToleranceMode,
      .toleranceModeEffect =
          ToleranceModeSettings{.radius = 3, .tolerance = 20, .iterations = 5, .amount = 1},
      .flatAreaLayer =
          FlatAreaLayerSettings{
              .useKindResult = true, .thinPasses = 2, .flatTolerance = 12, .soften = 0.3f}}},
    {"flat-area-color",
     {.lineColor = {0.4f, 0, 0.1f},
      .flatAreaLayer = FlatAreaLayerSettings{.radius = 3,
                                             .tolerance = 20,
                                             .iterations = 4,
                                             .thinPasses = 1,
                                             .flatTolerance = 14,
                                             .fade = 0.2f}}},
    {"two-tone-lines",
     {.layerBlur = BlurStage{.method = SigmaMeanRef, .sigmaRadius = 2, .sigmaThreshold = 15},
      .twoToneLineLayer = TwoToneLineLayerSettings{.lightColor = {1, 1, 1},
                                                   .lightTone = 0.3f,
                                                   .lightRadius = 2,
                                                   .darkTone = 0.4f,
                                                   .darkRadius = 3}}},
    {"threshold",
     {.layerBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.5f, .radius = 2, .smoothRadius = 4},
      .thresholdLayer = ThresholdLayerSettings{.level = 0.35f, .soften = 0.5f, .flatColor = true}}},
    {"shade-threshold",
     {.lineColor = {0.1f, 0.1f, 0.1f},
      .layerBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.5f, .radius = 2, .smoothRadius = 3},
      .shadeThresholdLayer =
          ShadeThresholdLayerSettings{
              .splitLevel = 0.35f, .level = 0.4f, .contrast = 0.2f, .radius = 3, .soften = 0.4f}}},
    {"line-art",
     {.layerBlur =
          BlurStage{.method = SelectiveMedian, .strength = 0.5f, .radius = 2, .smoothRadius = 4},
      .lineArtLayer =
          LineArtLayerSettings{
              .level = 0.3f, .sensitivity = 3, .radius = 4, .soften = 0.5f, .flatColor = true}}},
    {"line-art-binomial",
     {.lineColor = {0, 0.1f, 0.4f},
      .lineArtLayer =
          LineArtLayerSettings{
              .level = 0.25f, .smoothKind = 1, .sensitivity = 3, .radius = 6, .fade = 0.1f}}},
    {"stipple",
     {.stipple =
          StippleLayerSettings{
              .brightness = 0.6f, .level = 0.5f, .dotSize = 1, .seed = 1234, .stride = 4096}}},
    {"stipple-dots",
     {.lineColor = {0.2f, 0.2f, 0.2f},
      .stipple = StippleLayerSettings{.brightness = 0.5f,
                                      .level = 0.35f,
                                      .dotSize = 2,
                                      .fade = 0.2f,
                                      .seed = -7,
                                      .originY = 3,
                                      .originX = -2,
                                      .stride = 1000}}},
};

}  // namespace

// The view covers the whole table in the order written above, which is also the order in which the
// gallery renders and the benchmark registers. The table has static storage, so the span and the
// names in it stay valid until the program ends, and a caller may keep them without a copy. A new
// entry is picked up by every user of the span, with no count to adjust. Its name has to be unique
// and usable in a file name: with a repeated one the gallery would write the same file twice and
// the benchmark would drop the later job.
std::span<const Look> looks() { return kLooks; }

// The result refers to the table entry itself and not to a copy, so the gallery can build a span
// of one element on it. It stays valid as long as the program runs.
const Look& findLook(std::string_view name) {
  // Collects the names passed on the way, for the message at the end. When the look is found, the
  // text is simply discarded.
  std::string names;
  // A plain search from the front, so the first entry would win if two had the same name.
  for (const Look& look : kLooks) {
    // The whole name must match, including case: "tint" is found, while "Tint" and "tin" are not.
    // An empty name matches no entry and so ends in the exception too.
    if (look.name == name) return look;
    // The separator goes in front of every name but the first, so none is left over at the end:
    // two passes give "selective-median, sigma-ref-square". The choice of separator needs its
    // parentheses, because + binds more tightly than ?:. The name is converted to a std::string
    // first, since a string_view cannot be joined to a character literal with +.
    names += (names.empty() ? "" : ", ") + std::string(look.name);
  }
  // Reached only when the loop has passed every entry, so the list is complete. For "tin" the
  // message begins "there is no look 'tin'; the looks are selective-median, sigma-ref-square".
  throw std::invalid_argument("there is no look '" + std::string(name) + "'; the looks are " +
                              names);
}

}  // namespace Examples
