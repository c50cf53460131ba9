/*
 * Smooths the luma with minimum and maximum filters run in two opposite orders, and mixes the two
 * results by the balance. The filters work on an 8-bit copy, while the final strength mix goes
 * back to the float luma.
 */
#include "effects/smoothing/morph_smooth.h"

#include "filters/box_mean.h"
#include "filters/extremes.h"
#include "image/ycbcr.h"

namespace Oru {
namespace {

using Extreme = Plane (*)(int radius, const Plane&, Bands);

Plane runOrder(Extreme outer, Extreme inner, int radius, Plane plane, Bands bands) {
  // The outer filter runs first and last, so each extreme is applied twice and neither has the
  // upper hand in size.
  const std::array order{outer, inner, inner, outer};
  runPasses(order.size(), [&](int step) {
    plane = boxMeanFilter(radius, order[step](radius, plane, bands), bands);
  });
  return plane;
}

FloatPlane balanceOrders(int radius, const Plane& luma, float balance, Bands bands) {
  // At exactly 1 or 0 one order is enough, which saves four of the eight filter steps.
  if (balance == 1.0f) return toF32Eval(runOrder(minFilter, maxFilter, radius, luma, bands));
  const Plane maxFirst = runOrder(maxFilter, minFilter, radius, luma, bands);
  if (balance == 0.0f) return toF32Eval(maxFirst);
  const Plane minFirst = runOrder(minFilter, maxFilter, radius, luma, bands);
  // A balance outside 0..1 can leave the levels: 100 and 80 at balance 3 give 100 - 60 = 40, but
  // 20 and 80 at -2 give -100, clamped to 0.
  return clampToLevelsEval(lerpU8F32Eval(maxFirst, minFirst, balance));
}

}  // namespace

Image morphSmooth(int radius, const Image& image, float balance, float strength) {
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);

  return filterYcbcrLuma(image, [&](const FloatPlane& luma) {
    FloatPlane smooth = balanceOrders(radius, truncToU8Eval(luma), balance, bands);
    if (strength != 1.0f) smooth.assign(clampToLevelsEval(lerpF32Eval(luma, smooth, strength)));
    return smooth;
  });
}

}  // namespace Oru
