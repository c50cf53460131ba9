/*
 * Measures the range of a deviation plane and rescales the plane, in place and band by band, into
 * the weights of the selective median. The range has to be taken before the rescaling, which
 * overwrites the deviations.
 */
#include "effects/smoothing/deviation_weight.h"

#include "filters/deviation_map.h"

namespace Oru {
namespace {

// Keeps the divisor above 0: a plane measured as {0, 0} becomes {0, 1e-6}, so its deviations give
// 0 and not 0 / 0.
constexpr float kSmallestHi = 1e-6f;

struct NormalizePowerBandParams {
  int radius;
  DeviationRanges range;
  float exponent;
  FloatPlane& data;
};

void normalizePowerBandWorker(const NormalizePowerBandParams& params, Rows rows) {
  FloatPlane band = params.data.band(rows);
  mapDeviations(band.samples(), Window::square(params.radius), band.data(), [&](float deviation) {
    return powF32Eval(normalizeF32Eval(deviation, params.range.lo, params.range.hi),
                      params.exponent);
  });
}

}  // namespace

DeviationRanges ownRange(const FloatPlane& deviation) {
  if (deviation.area() == 0) return {0, 0};
  const DeviationRanges range = measureDeviationRange(deviation);
  return {range.lo, std::max(range.hi, kSmallestHi)};
}

DeviationRanges storedOrOwnRange(DeviationRanges stored, const FloatPlane& deviation) {
  // A NaN hi fails this comparison too, so the plane is measured.
  return stored.hi > 0 ? stored : ownRange(deviation);
}

void turnIntoWeights(FloatPlane& deviation, int radius, DeviationRanges range, float strength,
                     Bands bands) {
  runBands(bands, deviation.rows(), normalizePowerBandWorker, {radius, range, strength, deviation});
}

}  // namespace Oru
