/*
 * Splits images into black and white at a tone. One mask compares brightness with a threshold
 * placed relative to the frame's statistics, while the other folds all its steps into a lookup
 * table.
 */
#include "effects/stylise/tone_masks.h"

#include "effects/stylise/brightness.h"
#include "effects/stylise/gamma.h"
#include "image/blends.h"
#include "image/formulas.h"

namespace Oru {

float toneThreshold(float centre, float spread, float spreads) {
  // The half keeps the threshold off whole levels, so no byte can tie with it. Centre 120.4,
  // spread 10 and -1.5 spreads give 105.4 and so 105.5.
  const float threshold = std::floor(centre + spreadOrDefault(spread) * spreads) + 0.5f;
  // A NaN fails the comparison and gives 1.5.
  return threshold >= 1.5f ? std::min(threshold, 253.5f) : 1.5f;
}

Image toneThresholdMask(const Image& image, float centre, float spread, float spreads) {
  constexpr float kGreyGamma = 0.8f;
  if (!image.isRgb()) centre = gammaCurve(centre, kGreyGamma, std::pow(kWhite, kGreyGamma));
  return {"L", thresholdU8Eval(brightnessPlane(image), toneThreshold(centre, spread, spreads))};
}

Image gammaSoftLightMask(const Image& image, float g, float level) {
  const Plane curve = gammaDoubleTable(g);
  // Each step depends on the level alone, so the table is thresholded once and the pixels need a
  // single lookup.
  const Plane table = thresholdU8Eval(softLightPlanes8(curve, curve), std::floor(level) + 0.5f);
  return gammaMap(table, Image::viewOf("L", {image.planes[0]}), Bands::perWorker());
}

}  // namespace Oru
