/*
 * Renders one 8-bit frame by passing a single output image through a fixed row of stages: main
 * blur, lighten, one effect, colour stages, then the layers. The settings are checked before the
 * first stage, so the stages can dereference the blocks they select. Stages build on what earlier
 * ones left in output, while input stays the untouched source that the layers can still consult.
 * At the end the planes are copied into blocks that the host owns.
 */
#include "pipeline/render.h"

#include "effects/smoothing/blur_stage.h"
#include "effects/smoothing/kinds.h"
#include "effects/stylise/halftone.h"
#include "effects/stylise/layers/recipes.h"
#include "effects/stylise/lighten.h"
#include "image/luma.h"
#include "pipeline/canvas.h"
#include "pipeline/frames.h"
#include "pipeline/settings_check.h"

namespace Oru {
namespace {

// Mode 0 goes by a white point taken from the measured gammaStats; any other mode mixes and is
// given no measurement.
void lighten(const EffectSettings& s, const AnalysisResults& values, Image& output) {
  if (!runsLighten(s)) return;
  output = s.lightenMode == 0 ? lightenByWhitePoint(output, values.gammaStats,
                                                    WhitePointRule::ofLightenStage(s.lighten))
                              : lightenByMix(output, s.lighten);
}

void runEffectKind(const EffectSettings& s, const AnalysisResults& values,
                   const ColorClassTable* classTable, const PosterizeTables* posterizeTables,
                   Image& output) {
  // The block is known to be there, because checkEffect demanded it for this same
  // effectKindThatRuns.
  const auto run = [&](const auto& block, const auto&... extras) {
    output = applyEffect(*block, output, extras...);
  };
  switch (effectKindThatRuns(s)) {
    case EffectKind::SigmaMedian:
      return run(s.sigmaMedianEffect);
    case EffectKind::ColorClasses:
      return run(s.colorClassEffect, s.lighten, values, classTable);
    case EffectKind::MorphSmooth:
      return run(s.morphSmoothEffect);
    case EffectKind::RankSmooth:
      return run(s.rankSmoothEffect);
    case EffectKind::ToleranceMode:
      return run(s.toleranceModeEffect);
    case EffectKind::ModeSmooth:
      return run(s.modeSmoothEffect);
    case EffectKind::MedianSmooth:
      return run(s.medianSmoothEffect);
    case EffectKind::Posterize:
      return run(s.posterizeEffect, posterizeTables);
    case EffectKind::NoEffect:
      return;
  }
}

// Must be taken after the effect and before runColorStages, which overwrites output with
// flattened, tinted or halftoned pixels.
std::optional<Plane> lumaForFlatAreas(const EffectSettings& s, const Image& output) {
  if (!flatAreaReusesEffect(s)) return std::nullopt;
  return luma709Plane(output);
}

// Each step works on the result of the one before: the tint sees flattened colours, and the
// halftone sees tinted ones.
void runColorStages(const EffectSettings& s, Image& output) {
  if (isFlatColorCase(s)) output = flattenColors(output);
  if (s.tint) output = applyTint(*s.tint, output);
  if (isActive(s.halftone)) output = applyHalftone(*s.halftone, output);
}

}  // namespace

PlaneSet renderImage(const AnalysisResults& values, const ColorClassTable* classTable,
                     const PosterizeTables* posterizeTables, const EffectSettings& s,
                     Plugin::Host& host) {
  checkSettings(s);
  checkPosterizeTables(s, posterizeTables);
  return runPipeline(host, [&] {
    announceStep(0);
    const Image input = imageFromPlaneSet(s.planes);
    Image output = makeOutputCanvas(s, input);

    announceStep(1);
    auto mainBlurred = runMainBlur(s, input, output, [&](const BlurStage& stage, bool perChannel) {
      return applyBlurStage(stage, input, values.mainRanges, perChannel);
    });

    announceStep(2);
    lighten(s, values, output);

    announceStep(3);
    runEffectKind(s, values, classTable, posterizeTables, output);
    const auto effectLuma = lumaForFlatAreas(s, output);

    announceStep(4);
    runColorStages(s, output);

    announceStep(5);
    // The main blur's result is moved in here, so nothing may read mainBlurred afterwards.
    const Image base = makeLayerBase(s, values, input, std::move(mainBlurred));
    // Gives the layers their way to output, where they draw over one another in the order below.
    LayerFrame layers{s, values, input, base, effectLuma, output};

    announceStep(6);
    if (isActive(s.powBlendLayer)) drawPowBlendLayer(*s.powBlendLayer, layers);
    if (isActive(s.shadeLayer)) drawShadeLayer(*s.shadeLayer, layers);

    announceStep(7);
    if (isActive(s.flatAreaLayer)) drawFlatAreaLayer(*s.flatAreaLayer, layers);
    if (isActive(s.twoToneLineLayer)) drawTwoToneLineLayer(*s.twoToneLineLayer, layers);

    announceStep(8);
    if (isActive(s.thresholdLayer)) drawThresholdLayer(*s.thresholdLayer, layers);
    if (isActive(s.shadeThresholdLayer)) drawShadeThresholdLayer(*s.shadeThresholdLayer, layers);
    if (isActive(s.lineArtLayer)) drawLineArtLayer(*s.lineArtLayer, layers);
    if (isActive(s.stipple)) drawStippleLayer(*s.stipple, layers);

    announceStep(9);
    // The plane count comes from output, not from the host's frame: three planes fill plane0 to
    // plane2 even if the input was grey.
    return handOver(output.planes, s.planes, std::identity());
  });
}

}  // namespace Oru
