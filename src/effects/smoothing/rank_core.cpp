/*
 * Builds two smooth estimates of a plane from square and diamond windows, then turns them into one
 * plane by a gain. The same core can run on an enlarged copy that is scaled back afterwards, and a
 * closing median is blended in for larger radii. Callers run the core first and the median blend
 * last.
 */
#include "effects/smoothing/rank_core.h"

#include "filters/corner_mean.h"
#include "filters/deviation.h"
#include "filters/median.h"
#include "image/image.h"

namespace Oru {
namespace {

constexpr float kFlatnessExponent = 7.5f;
constexpr float kEnlargement = 1.414213f;
constexpr float kReduction = 0.70710707f;

// Shifts the smallest deviation to 1, so that no weight is infinite.
FloatPlane startingAtOne(FloatPlane deviation) {
  // Deviations 3 and 5 with a smallest of 3 become 1 and 3. The order between them is kept.
  deviation.assign(addSubConstF32Eval(deviation, 1.0f, measureDeviationRange(deviation).lo));
  return deviation;
}

}  // namespace

RankMixes rankCoreMix(const Plane& plane, int radius, Bands bands) {
  const Plane squareMedian = medianFilter(radius, plane, bands);
  const auto squareDeviation = [&] {
    return localDeviationSquare(radius, plane, squareMedian, bands);
  };
  // The stop check comes after the square deviation in bands, and after both medians on one band.
  FloatPlane square;
  if (bands.count > 1) {
    square = squareDeviation();
    hostAbortCheck();
  }
  const Plane diamondMedian = diamondMedianFilter(radius, plane, bands);
  if (bands.count == 1) {
    hostAbortCheck();
    square = squareDeviation();
  }
  FloatPlane diamond = localDeviationDiamond(radius, plane, diamondMedian, bands);
  hostAbortCheck();

  // From here on this plane holds means, not deviations; the deviations are used up as the
  // weights.
  square = cornerWeightedMeanSquare(radius, kFlatnessExponent, squareMedian, startingAtOne(square));
  diamond =
      cornerWeightedMeanDiamond(radius, kFlatnessExponent, diamondMedian, startingAtOne(diamond));

  // Radius 4 gives shares 0.25 and 0.75, radius 1 gives 1 and 0. Radius 0 would divide by zero.
  const float squareShare = 1.0f / toF32Eval(radius);
  const float diamondShare = (toF32Eval(radius) - 1.0f) * squareShare;
  diamond.assign(weightedSumF32Eval(square, squareShare, diamond, diamondShare));
  return {weightedSumU8Eval(squareMedian, squareShare, diamondMedian, diamondShare), diamond};
}

Plane detailGain(const RankMixes& mixes, float gain) {
  // A NaN gain is treated like 1, as it would spoil every level below.
  if (gain == 1.0f || std::isnan(gain)) return roundToU8Eval(mixes.calmMeans);
  // With median 100, calm mean 150 and gain 3 the candidate is 250, more than 96 above the median,
  // so the pixel falls back to 150.
  return roundToU8Eval(changeGuard(extrapolateEval(mixes.medians, mixes.calmMeans, gain),
                                   mixes.medians, mixes.calmMeans));
}

Plane supersampledRankCore(const Plane& plane, int radius, float gain, Bands bands) {
  const auto enlarged = [](int size) {
    // Each side grows by about the square root of 2 and is cut to a whole number: 100 becomes 141.
    return static_cast<std::int64_t>(toF32Eval(size) * kEnlargement);
  };
  Image large = Image::viewOf("L", {plane})
                    .resize(enlarged(plane.cols()), enlarged(plane.rows()), Resampling::Bilinear);
  large.planes[0] = detailGain(rankCoreMix(large.planes[0], radius, bands), gain);
  return large.resize(plane.cols(), plane.rows(), Resampling::Bilinear).planes[0];
}

int supersampledPostRadius(int radius) {
  // The radius less 2, as in the plain core, but scaled down because this median runs on the
  // original grid. Radius 10 gives about 5.66 before kRounding and the cut to int.
  return static_cast<int>((toF32Eval(radius) - 2.0f) * kReduction + kRounding);
}

Plane postMedianBlend(Plane plane, int radius, int medianRadius, Bands bands) {
  if (radius < 3) return plane;
  const float r = toF32Eval(std::max(radius, 7));  // up to 7 the shares are equal
  const float planeShare = 1.0f / (r - 5.0f);
  // The shares add up to 1: radius 7 gives 1/2 and 1/2, radius 10 gives 1/5 and 4/5.
  return mixU8Eval(plane, planeShare, medianFilter(medianRadius, plane, bands),
                   (r - 6.0f) * planeShare);
}

}  // namespace Oru
