/*
 * Measures a centre tone and the mean distance from it, working on histograms rather than on the
 * samples themselves. A selection of reddish pixels, made first from three colour planes, can
 * narrow the measurement; its indices then address another plane, which must have the same size
 * and layout.
 */
#include "effects/stylise/tone_stats.h"

#include "image/formulas.h"
#include "image/levels.h"
#include "image/luma.h"

namespace Oru {
namespace {

constexpr float kDarkestCentre = 100;

bool isRedDominant(int red, int green, int blue) {
  const int middle = std::max(green, blue);
  const int lead = red - middle;
  const int gap = middle - std::min(green, blue);
  const int gapPerLead = green < blue ? 2 : red <= 190 || lead <= 5 ? 10 : 5;
  // Red must lead by 1 to 100 and stay below 2.25 times the middle channel, and near-greys drop
  // out. For 200, 150, 130 the lead is 50 and the gap 20, within 5 * 50, so the pixel is taken;
  // 105, 100, 95 has a lead and gap of 5 and is not.
  return lead > 0 && lead <= 100 && red >= 100 && blue - green <= 50 && 4 * red < 9 * middle &&
         (gap > 10 || lead > 10) && gap <= gapPerLead * lead;
}

ToneStats statsAbout(int centre, const Histogram& histogram) {
  return {toF32Eval(centre),
          meanOver(histogram, [=](int level) { return absDiffIntU8Eval(level, centre); })};
}

}  // namespace

PixelSelection selectRedDominantPixels(const Plane& red, const Plane& green, const Plane& blue) {
  PixelSelection selection;
  for (int i = 0; i < red.area(); ++i) {
    if (isRedDominant(red.data()[i], green.data()[i], blue.data()[i])) selection.push_back(i);
  }
  return selection;
}

ToneStats planeStats(const PixelSelection& selection, const Plane& plane) {
  if (selection.empty()) {
    const Histogram histogram = histogramOf(plane);
    const float centre = std::round(meanOver(histogram, std::identity()));
    // Negated so that a NaN centre also returns here and never reaches the cast to int.
    if (!(centre >= kDarkestCentre)) return {kDarkestCentre, 0};
    return statsAbout(static_cast<int>(centre), histogram);
  }
  Histogram histogram{};
  for (const int index : selection) ++histogram[plane.data()[index]];
  // Selected samples 90, 100 and 130 give centre 100 and a spread of 40 / 3.
  return statsAbout(medianOfBytes(histogram), histogram);
}

float measureLumaDeviation(const Image& image) {
  if (image.pixelCount == 0) return 0;
  const Histogram histogram = histogramOf(luma601Plane(image));
  const float mean = meanOver(histogram, std::identity());
  // Here the mean keeps its fraction, whereas planeStats rounds its centre first.
  return meanOver(histogram, [=](int level) { return absDiffU8Eval(toF32Eval(level), mean); });
}

}  // namespace Oru
