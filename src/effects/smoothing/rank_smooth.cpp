/*
 * Sharpens the luma, runs it through a rank core, and puts the result back into the image. The two
 * families differ in the sharpening, against the neighbours or against a median taken first, and
 * in the luma they work on, float or 8-bit. Either one takes a plain or a supersampled core
 * through the same function pointer, so both cores must keep one signature.
 */
#include "effects/smoothing/rank_smooth.h"

#include "effects/smoothing/rank_core.h"
#include "filters/median.h"
#include "filters/sharpen.h"
#include "image/luma.h"
#include "image/ycbcr.h"

namespace Oru {
namespace {

using Core = Plane (*)(const Plane&, int radius, float gain, Bands);

Plane plainCore(const Plane& plane, int radius, float gain, Bands bands) {
  Plane smooth = detailGain(rankCoreMix(plane, radius, bands), gain);
  // A radius of 3 or more leaves at least 1 here; below 3 the blend returns before it uses the
  // median radius.
  return postMedianBlend(std::move(smooth), radius, radius - 2, bands);
}

Plane supersampledCore(const Plane& plane, int radius, float gain, Bands bands) {
  return postMedianBlend(supersampledRankCore(plane, radius, gain, bands), radius,
                         supersampledPostRadius(radius), bands);
}

Plane neighbourSharpen(const FloatPlane& luma, float sharpen) {
  // The luma is both reference and fallback, so a pixel that sharpening moves by more than 96
  // levels goes back to its own value.
  return roundToU8Eval(changeGuard(sharpen3x3(sharpen, luma), luma, luma));
}

auto addScaledDiffU8Eval(const auto& base, const auto& plane, float s) {
  // Equals base + (plane - base) * s: base 100, plane 120 and s 2 give 140. The result is not
  // limited here, which is left to the guard.
  return (plane * s + base) - base * s;
}

Plane medianSharpen(const Plane& luma, const Plane& median, float sharpen) {
  // The fallback here is the median, not the luma: median 50, luma 120 and sharpen 3 give 260,
  // clamped to 255, which is more than 96 above 120, so the pixel becomes 50.
  return roundToU8Eval(changeGuard(addScaledDiffU8Eval(median, luma, sharpen), luma, median));
}

Image rankSmoothWith(Core core, int radius, const Image& image, float sharpen, float gain) {
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);
  return filterYcbcrLuma(image, [&](const FloatPlane& luma) -> FloatPlane {
    // The core takes 8-bit levels, so the float luma is rounded after sharpening and widened again
    // for the way back.
    return toF32Eval(core(neighbourSharpen(luma, sharpen), radius, gain, bands));
  });
}

Image medianSmoothWith(Core core, int preRadius, int radius, const Image& image, float sharpen,
                       float gain) {
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);
  return filterLuma(image, [&](const Plane& luma) {
    // The bands were fitted to the core's radius, and preRadius may be larger, so they are fitted
    // again for this median alone.
    const Plane median = medianFilter(preRadius, luma, bands.forHalo(image.height, preRadius));
    if (image.isRgb()) hostAbortCheck();
    return core(medianSharpen(luma, median, sharpen), radius, gain, bands);
  });
}

}  // namespace

Image rankSmoothLuma(int radius, const Image& image, float sharpen, float gain) {
  return rankSmoothWith(plainCore, radius, image, sharpen, gain);
}

Image rankSmoothLumaSupersampled(int radius, const Image& image, float sharpen, float gain) {
  return rankSmoothWith(supersampledCore, radius, image, sharpen, gain);
}

Image medianSmooth(int preRadius, int radius, const Image& image, float sharpen, float gain) {
  return medianSmoothWith(plainCore, preRadius, radius, image, sharpen, gain);
}

Image medianSmoothSupersampled(int preRadius, int radius, const Image& image, float sharpen,
                               float gain) {
  return medianSmoothWith(supersampledCore, preRadius, radius, image, sharpen, gain);
}

}  // namespace Oru
