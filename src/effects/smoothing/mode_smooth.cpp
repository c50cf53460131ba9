/*
 * Smooths the luma by repeated mode filtering, then a median, the amount step and a light mean.
 */
#include "effects/smoothing/mode_smooth.h"

#include "effects/smoothing/amount.h"
#include "filters/box_mean.h"
#include "filters/median.h"
#include "filters/mode.h"
#include "image/luma.h"

namespace Oru {

Image modeSmooth(int radius, int iterations, const Image& image, float amount) {
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);

  return filterLuma(image, [&](const Plane& luma) -> Plane {
    Plane smooth = luma;
    runPasses(iterations, [&](int) { smooth = modeFilter(radius, smooth, bands); });
    smooth = medianFilter(radius, smooth, bands);
    hostAbortCheck();
    if (!image.isRgb()) smooth = medianFilter(radius, smooth);  // part of the look of grey frames

    smooth = applyAmount(luma, smooth, amount);
    // Since this follows the amount step, an amount of 0 still gives a softened luma: half itself,
    // half its box mean of radius 1.
    return fadeU8Eval(smooth, boxMeanFilter(1, smooth), 0.5f);
  });
}

}  // namespace Oru
