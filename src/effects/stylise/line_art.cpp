/*
 * Turns brightness into ink and paper by holding each pixel against a smoothed copy of its
 * surroundings, then clears thin lines. The brightness plane and its smoothed copy meet in
 * adaptiveThreshold, and removeThinRuns relies on getting exactly 0 or 255 from it, because it
 * combines neighbours bit by bit.
 */
#include "effects/stylise/line_art.h"

#include "effects/stylise/brightness.h"
#include "filters/iterated_smoothing.h"
#include "filters/median.h"
#include "image/formulas.h"

namespace Oru {
namespace {

// A tie is paper where the surroundings are lighter than the level, and ink elsewhere.
constexpr auto adaptiveThreshold = [](float value, float smooth, float level, float gain) {
  const bool lighter = smooth > level;
  const float pull = (level - smooth) * gain * 127.5f / (lighter ? kWhite - level : level);
  // With level and smooth both 0 the pull is 0 / 0, so a tie with the level keeps the smooth
  // value. Level 127.5, gain 0.5 and smooth 100 give a pull of 13.75 and a threshold of 113.75.
  const float threshold = (lighter | (smooth < level)) ? smooth + pull : smooth;
  const bool paper = (value > threshold) | (lighter & (value == threshold));
  return static_cast<std::uint8_t>(paper ? 255 : 0);
};

Plane removeThinRuns(const Plane& drawing) {
  constexpr int kBorder = 2;
  // Neighbours are read from the drawing and results go to the copy, so one removal cannot trigger
  // the next.
  Plane cleaned = drawing.copy();
  const Span ys = uncutSpan(kBorder, drawing.rows());
  const Span xs = uncutSpan(kBorder, drawing.cols());
  for (int y = ys.first; y < ys.end; ++y) {
    forEachIndex(xs.count(), [up = drawing.row(y - 1) + xs.first, in = drawing.row(y) + xs.first,
                              down = drawing.row(y + 1) + xs.first,
                              out = cleaned.row(y) + xs.first](auto x) {
      const std::uint8_t paperCorners = up[x - 1] & up[x + 1] & down[x - 1] & down[x + 1];
      // Both side neighbours are paper and both along the run are ink, so the end pixels of a run
      // stay.
      const std::uint8_t vertical = in[x - 1] & in[x + 1] & ~(up[x] | down[x]);
      const std::uint8_t horizontal = up[x] & down[x] & ~(in[x - 1] | in[x + 1]);
      out[x] = in[x] | (paperCorners & (vertical | horizontal));
    });
  }
  return cleaned;
}

}  // namespace

Image lineArtThreshold(int smoothKind, int radius, const Image& image, float level, float gain) {
  const Plane value = brightnessPlane(image);
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);
  const Plane smooth = (smoothKind == 0 ? medianFilter : binomialSmoothIter8)(radius, value, bands);
  return {"L", removeThinRuns(perElement(adaptiveThreshold, value, smooth, level, gain))};
}

}  // namespace Oru
