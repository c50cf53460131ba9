/*
 * Runs a chosen filter over the luma several times, each pass reading the result of the one before
 * but also the unfiltered luma as its reference. The band count is settled first, from the widest
 * pass, and then serves all passes. Callers get either the whole image with the amount applied, or
 * the bare luma plane without an amount step.
 */
#include "effects/smoothing/growing_passes.h"

#include "effects/smoothing/amount.h"
#include "filters/mode.h"
#include "filters/sigma.h"
#include "image/luma.h"
#include "image/saturating.h"

namespace Oru {
namespace {

enum class Filter { SigmaMedian, SeparableSigmaMedian, ToleranceMode };

struct GrowingPasses {
  Filter filter;
  int firstRadius;
  int firstThreshold;
  int passes;

  Plane filterOnce(int pass, const Plane& luma, const Plane& current, Bands bands) const {
    // Passes count from 0, so the first one uses the given radius and threshold as they are. The
    // saturating sums stop at the int limit where a plain sum would overflow.
    const int radius = saturatingAdd(firstRadius, pass);
    const int threshold = saturatingAdd(firstThreshold, pass);
    if (filter == Filter::SigmaMedian) {
      return sigmaMedian2DRef(radius, luma, current, threshold, bands);
    }
    if (filter == Filter::SeparableSigmaMedian) {
      // A separable pass covers one direction, chosen from the pass number, so the two directions
      // rely on there being several passes.
      return sigmaMedian1DRef(radius, luma, current, threshold, directionOfPass(pass), bands);
    }
    return toleranceModeFilter(radius, luma, current, threshold, bands);
  }

  // Before any plane is made: whether to stop, then one band count for the widest pass.
  Bands start(int height) const {
    hostAbortCheck();
    // Must match the growth in filterOnce: radius 3 with 8 passes ends at 3 + 8 - 1 = 10. The
    // 64-bit sum can't wrap for a huge radius.
    const std::int64_t lastRadius = std::int64_t{firstRadius} + passes - 1;
    return Bands::perWorker().forHalo(height, lastRadius);
  }

  Plane run(const Plane& luma, Bands bands) const {
    // A copy, since luma must stay unfiltered as the reference of later passes. With no passes it
    // is returned as it is.
    Plane current = luma;
    runPasses(passes, [&](int pass) { current = filterOnce(pass, luma, current, bands); });
    return current;
  }

  Image smooth(const Image& image, float amount) const {
    const Bands bands = start(image.height);
    // The amount is applied once, after the last pass, so the passes themselves run at full
    // strength.
    return filterLuma(
        image, [&](const Plane& luma) { return applyAmount(luma, run(luma, bands), amount); });
  }

  Plane lumaPlane(const Image& image) const {
    const Bands bands = start(image.height);
    return run(luma709Plane(image), bands);
  }
};

}  // namespace

Image sigmaMedianLuma(int radius, int threshold, int passes, const Image& image, float amount) {
  return GrowingPasses{Filter::SigmaMedian, radius, threshold, passes}.smooth(image, amount);
}

Image sigmaMedianLumaSeparable(int radius, int threshold, int passes, const Image& image,
                               float amount) {
  return GrowingPasses{Filter::SeparableSigmaMedian, radius, threshold, passes}.smooth(image,
                                                                                       amount);
}

Image toleranceModeSmooth(int radius, int tolerance, int iterations, const Image& image,
                          float amount) {
  return GrowingPasses{Filter::ToleranceMode, radius, tolerance, iterations}.smooth(image, amount);
}

Plane toleranceModeLumaPlane(int radius, int tolerance, int iterations, const Image& image) {
  return GrowingPasses{Filter::ToleranceMode, radius, tolerance, iterations}.lumaPlane(image);
}

}  // namespace Oru
