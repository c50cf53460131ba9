/*
 * Dithers a frame into black dots on white and can then enlarge them. The tone of the frame sets a
 * brightness offset and a threshold; each band adds grain to three channels, thresholds them and
 * gathers the results in one shared plane. Stamping waits until all bands are done, because a disc
 * reaches into rows of other bands.
 */
#include "effects/stylise/stipple.h"

#include "effects/stylise/disc_stamp.h"
#include "effects/stylise/tone_masks.h"
#include "image/formulas.h"

namespace Oru {
namespace {

struct StippleBandParams {
  const Image& src;
  float offset;
  float threshold;
  GrainPlace place;
  Plane& dst;
};

std::uint32_t nextSeed(std::uint32_t seed) {
  return static_cast<std::uint32_t>(toF32Eval(seed) * 0.6666667f + kRounding);
}

void stippleLayerBandWorker(const StippleBandParams& params, Rows rows) {
  GrainPlace place = params.place;
  // Moves the grain's origin to the band's first row. The place is a copy, so each band starts
  // from the same seed.
  place.originY += rows.first;
  Plane dots = params.dst.band(rows);
  for (int c = 0; c < 3; ++c, place.seed = nextSeed(place.seed)) {
    const Plane channel = params.src.planes[params.src.isRgb() ? c : 0].band(rows);
    const Plane grain = grainStipple(brightnessOffset(channel, params.offset), place);
    // The maximum keeps a pixel white once one channel passes the threshold; it stays 0 only if
    // all three fall short. This is why the plane starts out filled with 0.
    dots.assign(maxSelectU8Eval(dots, thresholdU8Eval(grain, params.threshold)));
  }
}

}  // namespace

Image stippleLayer(int dotSize, GrainPlace place, const Image& image, ToneStats tone,
                   float offsetScale, float levelScale) {
  const float offset = spreadOrDefault(tone.spread) * offsetScale;
  const float threshold = toneThreshold(tone.centre, tone.spread, levelScale);
  const Bands bands = Bands::perWorker();
  Plane dots = Plane::filled(image.height, image.width, 0);
  runBands(bands, image.height, stippleLayerBandWorker, {image, offset, threshold, place, dots});

  const int radius = dotSize - 1;
  // A dot size of 1 or less leaves the dots at single pixels.
  if (radius > 0) dots = discStamp(dots, radius, bands.forHalo(image.height, radius));
  return {"L", std::move(dots)};
}

}  // namespace Oru
