/*
 * Quantises the frame's brightness through level tables and blends the result with a smoothed
 * copy, guided by the local deviation of the original brightness. Measuring fills the record with
 * level tables, contrast extremes and the edge range; drawing reads them back. Both go through
 * quantisedLevels and edgesOf, so a change there affects the measured numbers and the drawn image
 * together. Quantising and stretching work on a plane of all byte levels, and the frame is looked
 * up in it once.
 */
#include "effects/stylise/kinds/posterize.h"

#include "filters/deviation.h"
#include "filters/deviation_map.h"
#include "filters/iterated_smoothing.h"
#include "filters/median.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/luma.h"

namespace Oru {
namespace {

constexpr int kEdgeRadius = 1;

// What the tables make of each level.
Plane quantisedLevels(const PosterizeTables& tables, float mix) {
  Plane byPopulation = allLevels();
  Plane even = allLevels();
  if (mix != 1.0f)
    applyLevelTable(byPopulation, tables.equalPopulationThresholds, tables.equalPopulationValues);
  if (mix != 0.0f) applyLevelTable(even, tables.evenThresholds, tables.evenValues);
  return fadeU8Eval(byPopulation, even, mix);
}

// An empty range stretches to 0.
auto stretchU8Eval(const auto& a, int lo, int hi) {
  return truncToU8Eval(toF32Eval(a - lo) * kWhite / toF32Eval(hi - lo));
}

// Clamping comes first because the plane holds all levels, including some whose value lies outside
// the measured extremes and would stretch past 0 or 255.
Plane stretched(const Plane& levels, const PosterizeTables& tables, float stretch) {
  const auto limited =
      clampAboveU8Eval(clampBelowU8Eval(levels, tables.contrastLo), tables.contrastHi);
  return fadeU8Eval(limited, stretchU8Eval(limited, tables.contrastLo, tables.contrastHi), stretch);
}

FloatPlane edgesOf(const Plane& value) {
  return localDeviationSquare(kEdgeRadius, value, medianFilter(kEdgeRadius, value));
}

// A steep step from 0 to 255 where x^p passes one half.
float tanhCurveF32Eval(float x, float p) {
  return (std::tanh(powF32Eval(x, p) * 50.0f - 25.0f) + 1.0f) * kWhite / 2.0f;
}

struct EdgeSigmoidBandParams {
  float edgeLo;
  float edgeHi;
  float exponent;
  FloatPlane& edges;
};

// Overwrites the deviations in place with mask weights from 0 to 255. Limiting to the recorded
// range matters when the tables were measured on another frame.
void edgeSigmoidBandWorker(const EdgeSigmoidBandParams& params, Rows rows) {
  FloatPlane band = params.edges.band(rows);
  mapDeviations(band.samples(), Window::square(kEdgeRadius), band.data(), [&](float edge) {
    const float limited = clampAboveF32Eval(clampBelowF32Eval(edge, params.edgeLo), params.edgeHi);
    // A highest deviation of 0 means a frame without edges; x is set to 0 there instead of
    // dividing by an empty range.
    const float x =
        params.edgeHi == 0 ? 0 : normalizeF32Eval(limited, params.edgeLo, params.edgeHi);
    return tanhCurveF32Eval(x, params.exponent);
  });
}

// `crisp` at weight 255, `soft` at weight 0.
auto edgeMaskMixU8Eval(const auto& weight, const auto& soft, const auto& crisp) {
  return roundToU8Eval((1.0f - weight / kWhite) * soft + toF32Eval(crisp * weight) / kWhite);
}

}  // namespace

void measurePosterizeTables(PosterizeTables& tables, const PosterizeSettings& block,
                            const Image& frame) {
  hostAbortCheck();
  const Plane value = maxChannelPlane(frame);
  const Histogram histogram = histogramOf(value);

  // The level tables come before the contrast, since quantisedLevels reads them from the record.
  if (block.mix != 1.0f) {
    const LevelTable table = equalPopulationTable(histogram, block.levelsEqualPopulation);
    tables.equalPopulationThresholds = table.thresholds;
    tables.equalPopulationValues = table.values;
  }
  if (block.mix != 0.0f) {
    const LevelTable table =
        evenTable(histogram, block.levelsEven,
                  block.mix == 1.0f ? Spacing::ByDivision : Spacing::ByReciprocal);
    tables.evenThresholds = table.thresholds;
    tables.evenValues = table.values;
  }
  if (block.stretch > 0) {
    // The extremes come from values that occur in the frame, not from the whole table.
    if (frame.pixelCount > 0) {  // an empty frame has nothing to stretch
      const auto [lo, hi] =
          std::ranges::minmax(lookUp(quantisedLevels(tables, block.mix), value).samples());
      tables.contrastLo = lo;
      tables.contrastHi = hi;
    }
    tables.contrastMeasured = true;
  }
  const DeviationRanges edgeRange = measureDeviationRange(edgesOf(value));
  tables.edgeLo = edgeRange.lo;
  tables.edgeHi = edgeRange.hi;
}

// The exact comparisons with 0 and 1 mirror those in quantisedLevels and measurePosterizeTables;
// all three have to change together.
bool hasLevelTablesFor(const PosterizeTables& tables, float mix) {
  return (mix == 1.0f ||
          isLevelTable(tables.equalPopulationThresholds, tables.equalPopulationValues)) &&
         (mix == 0.0f || isLevelTable(tables.evenThresholds, tables.evenValues));
}

Image posterizeWithEdges(const PosterizeSettings& block, const PosterizeTables& tables,
                         const Image& frame) {
  hostAbortCheck();
  const Plane value = maxChannelPlane(frame);
  Plane levels = quantisedLevels(tables, block.mix);
  if (block.stretch > 0) levels = stretched(levels, tables, block.stretch);
  const Plane crisp = lookUp(levels, value);

  // Edges are taken from the original brightness, so steps that quantising creates in a smooth
  // area get a low weight and take the softened version.
  FloatPlane edges = edgesOf(value);
  const Bands bands = Bands::perWorker();
  // A larger edgeExponent keeps more of the picture crisp: at 0 the mask switches at x = 0.5, at
  // 0.5 already at x = 0.25.
  runBands(bands, frame.height, edgeSigmoidBandWorker,
           {tables.edgeLo, tables.edgeHi, 1.0f - block.edgeExponent, edges});
  const Plane weight = roundToU8Eval(edges);

  // The halo is given the same number of passes as the filter, so the two must stay equal.
  const Plane soft = neighbourAverageIter(block.smoothPasses, crisp,
                                          bands.forHalo(frame.height, block.smoothPasses));
  return replaceValue(frame, toF32Eval(edgeMaskMixU8Eval(weight, soft, crisp)));
}

Image applyEffect(const PosterizeSettings& block, const Image& frame,
                  const PosterizeTables* tables) {
  PosterizeTables measured;
  if (tables == nullptr) measurePosterizeTables(measured, block, frame);
  return posterizeWithEdges(block, tables ? *tables : measured, frame);
}

}  // namespace Oru
