/*
 * Runs the opening steps of a render in order to measure what the render needs. The input image
 * gives a pixel selection and its tones, then the main blur fills a working frame, and the later
 * measurements read that frame. The results gather in one AnalysisResults, apart from the tables,
 * which go straight to the caller's memory. Abort checks stand between the steps, so a host can
 * stop the work midway.
 */
#include "pipeline/analysis.h"

#include "effects/smoothing/blur_stage.h"
#include "effects/stylise/layers/layer_stats.h"
#include "effects/stylise/lighten.h"
#include "pipeline/canvas.h"
#include "pipeline/frames.h"
#include "pipeline/settings_check.h"

namespace Oru {
namespace {

struct AnalysisInput {
  Image image;
  PixelSelection selection;
};

// The selection has to exist before the tones are measured over it. Both are taken from the
// unblurred input.
AnalysisInput buildAnalysisInput(const EffectSettings& s, AnalysisResults& values) {
  Image image = imageFromPlaneSet(s.planes);
  PixelSelection selection = selectReferencePixels(s, image);
  measureSelectedTones(s, image, selection, values);
  return {std::move(image), std::move(selection)};
}

void measureGammaStats(const Image& frame, WhitePointRule rule, AnalysisResults& values) {
  values.gammaStats = gammaSelectionStats(frame, rule.gamma);
  hostAbortCheck();
}

// Needs s.colorClassEffect to be set. The threshold is measured even without a table, since it is
// also a result of its own, and it must come before the table, which is built with it.
void measureColorClasses(const EffectSettings& s, const Image& frame,
                         const PixelSelection& selection, ColorClassTable* table,
                         AnalysisResults& values) {
  const ColorClassSettings& block = *s.colorClassEffect;
  measureGammaStats(frame, WhitePointRule::ofColorClasses(s.lighten), values);
  values.classThreshold = measureClassThreshold(block.thresholdShift, selection, frame);
  if (table != nullptr) measureColorClassTable(*table, block, frame, values.classThreshold);
}

}  // namespace

AnalysisResults analyseImage(ColorClassTable* classTable, PosterizeTables* posterizeTables,
                             const EffectSettings& s, Plugin::Host& host) {
  // One flag steers both the settings check and the measurement, so tables are filled only for
  // settings that were checked for them.
  const bool measuresPosterize =
      s.effectKind == EffectKind::Posterize && posterizeTables != nullptr;
  checkSettings(s, measuresPosterize);
  return runPipeline(host, [&] {
    AnalysisResults values;
    hostAbortCheck();
    const AnalysisInput input = buildAnalysisInput(s, values);
    Image frame = makeOutputCanvas(s, input.image);
    hostAbortCheck();

    // The callback does two jobs: it records the ranges in values.mainRanges and returns the
    // blurred image for the frame. mainBlurred stays empty unless the layers reuse that blur.
    const auto mainBlurred =
        runMainBlur(s, input.image, frame, [&](const BlurStage& stage, bool perChannel) {
          return measureBlurStage(stage, input.image, values.mainRanges, perChannel);
        });
    hostAbortCheck();

    if (runsLighten(s)) measureGammaStats(frame, WhitePointRule::ofLightenStage(s.lighten), values);
    if (effectKindThatRuns(s) == EffectKind::ColorClasses) {
      measureColorClasses(s, frame, input.selection, classTable, values);
    }
    if (measuresPosterize) measurePosterizeTables(*posterizeTables, *s.posterizeEffect, frame);
    measureLayerBlurs(s, input.image, mainBlurred, values);
    return values;
  });
}

}  // namespace Oru
