#include "filters/guided_median.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "filters/guided_mean.h"
#include "filters/median.h"
#include "filters/window_scan.h"
#include "image/formulas.h"
#include "image/levels.h"

namespace Oru {
namespace {

struct GuidedMedianBandParams {
  int radius;
  const FloatPlane& input;
  const Plane& guide;
  Plane& guideMedian;
  FloatPlane& dst;
};

// The window's samples as 16-bit values, counted whole and by their high byte. The end steps also
// hold the finite samples beyond 0..255, which are counted apart too. A sample that is not finite
// counts as its guide value, as in the mean. The guide values are counted as well, for the level
// that the guided rule would pick.
class CornerHistogram {
 public:
  CornerHistogram(const FloatPlane& input, const Plane& guide)
      : samples(input.data()), guides(guide.data()) {}

  void add(std::ptrdiff_t index) { tally(index, 1); }
  void remove(std::ptrdiff_t index) { tally(index, -1); }

  // None when the median lies beyond 0..255.
  std::optional<float> median() const {
    const int rank = medianRank(count, true);
    if (rank < below || rank >= count - above) return std::nullopt;
    return divConstF32Eval(toF32Eval(selectMedian16()), kStepsPerLevel);
  }

  // The guide value at the rank that the guided rule takes: of two middle values, the upper.
  std::uint8_t guidedLevel() const {
    int toSkip = medianRank(count, false);
    int level = 0;
    for (; toSkip >= levels[level]; ++level) toSkip -= levels[level];
    return static_cast<std::uint8_t>(level);
  }

 private:
  static constexpr float kStepsPerLevel = 257.0f;
  static constexpr int kTopStep = 65535;

  void tally(std::ptrdiff_t index, int sign) {
    const float sample = samples[index];
    const auto step = static_cast<int>(saturate(sample * kStepsPerLevel + kRounding, kTopStep));
    fine[step] += sign;
    coarse[step / kLevelCount] += sign;
    levels[guides[index]] += sign;
    count += sign;
    if ((step == 0 || step == kTopStep) && (sample < 0.0f || sample > kWhite) &&
        std::isfinite(sample)) [[unlikely]] {
      (sample < 0.0f ? below : above) += sign;
    }
  }

  int selectMedian16() const {
    int toSkip = medianRank(count, true);
    int step = 0;
    for (; toSkip >= coarse[step / kLevelCount]; step += kLevelCount) {
      toSkip -= coarse[step / kLevelCount];
    }
    for (; toSkip >= fine[step]; ++step) toSkip -= fine[step];
    return step;
  }

  const float* samples;
  const std::uint8_t* guides;
  std::vector<int> fine = std::vector<int>(kTopStep + 1);
  Histogram coarse{};
  Histogram levels{};
  int count = 0;
  int below = 0;
  int above = 0;
};

// A corner pixel whose median lies in 0..255 takes that median, which is returned with the pixel's
// index. Any other takes the guided mean, as the pixels outside the corners do, and so gets the
// level of the guided rule as the one that it wants.
std::vector<std::pair<std::ptrdiff_t, float>> filterCorners(const GuidedMedianBandParams& params,
                                                            Rows rows) {
  std::vector<std::pair<std::ptrdiff_t, float>> medians;
  const Extent extent = extentOf(params.input);
  const auto cutSpans = [&](int size) {
    const Span uncut = uncutSpan(params.radius, size);
    return std::array{Span{0, uncut.first}, Span{uncut.end, size}};
  };
  for (const Span ys : cutSpans(extent.rows)) {
    if (ys.within(rows).count() <= 0) continue;
    for (const Span xs : cutSpans(extent.cols)) {
      scanWindow(Window::square(params.radius), extent, {ys.within(rows), xs},
                 CornerHistogram(params.input, params.guide),
                 [&](const CornerHistogram& window, int y, int x) {
                   if (const std::optional<float> median = window.median()) {
                     medians.emplace_back(std::ptrdiff_t{y} * extent.cols + x, *median);
                   } else {
                     params.guideMedian(y, x) = window.guidedLevel();
                   }
                 });
    }
  }
  return medians;
}

void guidedMedianBandWorker(const GuidedMedianBandParams& params, Rows rows) {
  medianBandWorker({params.radius, params.guide, params.guideMedian}, rows);
  const auto cornerMedians = filterCorners(params, rows);
  guidedMeanRows({params.radius, params.input, params.guide, params.guideMedian, params.dst}, rows);
  for (const auto& [index, median] : cornerMedians) params.dst.data()[index] = median;
}

}  // namespace

FloatPlane guidedMedianFilter(int radius, const FloatPlane& input, const Plane& guide,
                              Bands bands) {
  Plane guideMedian(guide.rows(), guide.cols());
  return runFilter(bands, guidedMedianBandWorker, radius, input, guide, guideMedian);
}

}  // namespace Oru
