/*
 * Sorts pixels into eight classes by comparing red, green and blue with one threshold, then
 * repaints each pixel with its class's median brightness. Measuring counts brightness per class in
 * parallel bands and stores the medians in a table; applying classifies the frame again and looks
 * the medians up. Both halves have to use the same t, or pixels would fetch the median of another
 * class. The last step darkens a lightened copy of the frame with the repainted one.
 */
#include "effects/stylise/kinds/color_classes.h"

#include <mutex>

#include "effects/stylise/composite.h"
#include "effects/stylise/lighten.h"
#include "filters/iterated_smoothing.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/levels.h"
#include "image/luma.h"

namespace Oru {
namespace {

constexpr int kClassCount = 8;
constexpr int kEffectStep = 3;

// For t = 100.7 the rows give 100.5, 102.5 and 98.5. The half keeps a byte sample from ever
// equalling the threshold.
float thresholdOfRow(int row, float t) {
  const float upper = std::floor(t) + 2.5f;
  return row == 0 ? std::floor(t) + 0.5f : row == 1 ? upper : upper - 4.0f;
}

// The result is the enum's number, which indexes the histograms and the table columns. At 100.5,
// the pixel (200, 150, 40) is high in red and green only, so it becomes Yellow, 4.
constexpr auto classOf = [](float red, float green, float blue, float threshold) {
  using enum ColorClass;
  const auto byBlue = [&](ColorClass low, ColorClass high) {
    return blue < threshold ? low : high;
  };
  const auto byGreen = [&](ColorClass low, ColorClass high) {
    return green < threshold ? low : high;
  };
  const ColorClass lowRed = byGreen(byBlue(Black, Blue), byBlue(Green, Cyan));
  const ColorClass highRed = byGreen(byBlue(Red, Magenta), byBlue(Yellow, White));
  return static_cast<std::uint8_t>(red < threshold ? lowRed : highRed);
};

Plane classify(const Image& frame, Rows rows, float threshold) {
  // A frame that is not RGB supplies plane 0 three times, so its pixels are either Black or White.
  const auto channel = [&](int c) { return frame.planes[frame.isRgb() ? c : 0].band(rows); };
  return perElement(classOf, channel(0), channel(1), channel(2), threshold);
}

using ClassHistograms = std::array<Histogram, kClassCount>;

struct ColorClassBandParams {
  const Image& frame;
  const Plane& value;
  float threshold;
  ClassHistograms& totals;
  std::mutex& totalsLock;
};

void colorClassBandWorker(const ColorClassBandParams& params, Rows rows) {
  const Plane classes = classify(params.frame, rows, params.threshold);
  // `classes` begins at the band's first row but `value` covers the whole frame, so the pointer
  // starts at that row and then advances in step with the classes.
  const std::uint8_t* value = params.value.row(rows.first);
  ClassHistograms counts{};
  for (const std::uint8_t colorClass : classes.samples()) ++counts[colorClass][*value++];

  // Each band counts into its own histograms and takes the lock just for this merge, so the pixel
  // loop runs without waiting.
  const std::lock_guard lock(params.totalsLock);
  for (int c = 0; c < kClassCount; ++c) {
    std::ranges::transform(params.totals[c], counts[c], params.totals[c].begin(), std::plus());
  }
}

void measureRows(int rowCount, ColorClassTable& table, const Image& frame, float t) {
  table = {};
  const Plane value = maxChannelPlane(frame);
  for (int row = 0; row < rowCount; ++row) {
    ClassHistograms totals{};
    std::mutex totalsLock;
    runBands(Bands::perWorker(), frame.height, colorClassBandWorker,
             {frame, value, thresholdOfRow(row, t), totals, totalsLock});
    std::ranges::transform(totals, table[row].begin(), medianOfBytes);
  }
}

Plane classMedians(const ColorClassTable& table, int row, const Image& frame, float t) {
  auto medians = table[row];
  return lookUp(Plane::over(medians.data(), 1, kClassCount),
                classify(frame, {0, frame.height}, thresholdOfRow(row, t)));
}

}  // namespace

// With a centre of 100 and a spread of 20, a shift of 0.5 gives (2 - 2.5) * 20 + 100 = 90.
float measureClassThreshold(float thresholdShift, const PixelSelection& selection,
                            const Image& frame) {
  constexpr ToneStats kTypicalTone{112, 15};
  const bool enough = toF32Eval(selection.size()) / toF32Eval(frame.pixelCount) >= 0.1f;
  const ToneStats tone = enough ? planeStats(selection, luma601Plane(frame)) : kTypicalTone;
  return (thresholdShift * 4.0f - 2.5f) * tone.spread + tone.centre;
}

void measureColorClassMedians(ColorClassTable& table, const Image& frame, float t) {
  measureRows(1, table, frame, t);
}

void measureColorClassMedians3(ColorClassTable& table, const Image& frame, float t) {
  measureRows(3, table, frame, t);
}

void measureColorClassTable(ColorClassTable& table, const ColorClassSettings& block,
                            const Image& frame, float t) {
  (block.threeThresholds ? measureColorClassMedians3 : measureColorClassMedians)(table, frame, t);
}

Image applyColorClassMedians(const ColorClassTable& table, const Image& frame, float t) {
  return replaceValue(frame, toF32Eval(boxSmoothIter8(1, classMedians(table, 0, frame, t))));
}

// Needs a table with three measured rows: after measureColorClassMedians rows 1 and 2 are 0, and
// the sum would drop to half. Medians of 120, 120 and 80 give 60 + 30 + 20 = 110.
Image applyColorClassMedians3(const ColorClassTable& table, const Image& frame, float t) {
  const auto medians = [&](int row) { return classMedians(table, row, frame, t); };
  return replaceValue(frame,
                      weightedSum3F32Eval(medians(0), 0.5f, medians(1), 0.25f, medians(2), 0.25f));
}

Image applyEffect(const ColorClassSettings& block, const Image& frame, float lighten,
                  const AnalysisResults& values, const ColorClassTable* table) {
  // Written as a negation so that a NaN strength also returns the frame unchanged.
  if (!(block.strength > 0)) return frame;
  const Image lightened =
      lightenByWhitePoint(frame, values.gammaStats, WhitePointRule::ofColorClasses(lighten));
  announceStep(kEffectStep);

  const float t = values.classThreshold;
  const auto repaint = block.threeThresholds ? applyColorClassMedians3 : applyColorClassMedians;
  // Declared outside the condition because `medians` may refer to it until the end of the
  // function.
  ColorClassTable measured;
  if (table == nullptr) measureColorClassTable(measured, block, frame, t);
  const ColorClassTable& medians = table ? *table : measured;
  return darkenComposite(lightened, repaint(medians, frame, t), 0.5f * block.strength);
}

}  // namespace Oru
