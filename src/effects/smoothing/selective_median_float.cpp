/*
 * Blends a float luma with its guided median, sample by sample, by a weight made from the local
 * deviation of an 8-bit copy. The blur and the measuring call reach that deviation by the same
 * steps, lumaOf, rounding and deviationOf, so a range stored earlier fits the weights computed
 * later from the same input and radius.
 */
#include "effects/smoothing/selective_median_float.h"

#include "effects/smoothing/deviation_weight.h"
#include "filters/guided_median.h"
#include "filters/median.h"
#include "image/luma.h"

namespace Oru {
namespace {

FloatPlane lumaOf(const FloatImage& image) {
  return image.mode == "HSV" ? luma709PlaneF(image) : image.planes[0];
}

FloatPlane deviationOf(int radius, const Plane& guide) {
  const Bands bands = Bands::perWorker().forHalo(guide.rows(), radius);
  const Plane median = medianFilter(radius, guide, bands);
  hostAbortCheck();
  FloatPlane deviation = localDeviationSquare(radius, guide, median, bands);
  hostAbortCheck();
  return deviation;
}

}  // namespace

FloatImage selectiveMedianFloat(DeviationRanges stored, float strength, int radius,
                                int smoothRadius, const FloatImage& image) {
  hostAbortCheck();
  // Negated so that a NaN strength also leaves the blur off.
  if (!(strength > 0)) return image.mode == "HSV" ? image : toLuma601ImageF(image);

  const FloatPlane luma = lumaOf(image);
  const Plane guide = roundToU8Eval(luma);
  FloatPlane weight = deviationOf(radius, guide);
  // The range is taken while `weight` still holds deviations; the call then overwrites them with
  // weights.
  turnIntoWeights(weight, radius, storedOrOwnRange(stored, weight), strength, Bands::perWorker());
  hostAbortCheck();

  FloatPlane smooth = guidedMedianFilter(smoothRadius, luma, guide,
                                         Bands::perWorker().forHalo(image.height, smoothRadius));
  smooth.assign(safeWeightMixEval(smooth, weight, luma, 0.0f));
  if (image.mode == "HSV") return replaceLumaF(image, luma, smooth);
  return {"F", std::move(smooth)};
}

void measureSelectiveMedianFloat(DeviationRanges& range, float strength, int radius,
                                 const FloatImage& image) {
  hostAbortCheck();
  if (strength > 0) range = ownRange(deviationOf(radius, roundToU8Eval(lumaOf(image))));
}

}  // namespace Oru
