#include "filters/guided_median.h"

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

// The window's samples as 16-bit values, counted whole and by their high byte.
class CornerHistogram {
 public:
  explicit CornerHistogram(const FloatPlane& input) : samples(input.data()) {}

  void add(std::ptrdiff_t index) { tally(index, 1); }
  void remove(std::ptrdiff_t index) { tally(index, -1); }

  float median() const { return divConstF32Eval(toF32Eval(selectMedian16()), kStepsPerLevel); }

 private:
  static constexpr float kStepsPerLevel = 257.0f;
  static constexpr int kTopStep = 65535;

  void tally(std::ptrdiff_t index, int sign) {
    const auto step =
        static_cast<int>(saturate(samples[index] * kStepsPerLevel + kRounding, kTopStep));
    fine[step] += sign;
    coarse[step / kLevelCount] += sign;
    count += sign;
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
  std::vector<int> fine = std::vector<int>(kTopStep + 1);
  Histogram coarse{};
  int count = 0;
};

void filterCorners(const GuidedMedianBandParams& params, Rows rows) {
  const Extent extent = extentOf(params.input);
  const auto cutSpans = [&](int size) {
    const Span uncut = uncutSpan(params.radius, size);
    return std::array{Span{0, uncut.first}, Span{uncut.end, size}};
  };
  for (const Span ys : cutSpans(extent.rows)) {
    if (ys.within(rows).count() <= 0) continue;
    for (const Span xs : cutSpans(extent.cols)) {
      scanWindow(Window::square(params.radius), extent, {ys.within(rows), xs},
                 CornerHistogram(params.input), [&](const CornerHistogram& window, int y, int x) {
                   params.dst(y, x) = window.median();
                 });
    }
  }
}

void guidedMedianBandWorker(const GuidedMedianBandParams& params, Rows rows) {
  medianBandWorker({params.radius, params.guide, params.guideMedian}, rows);
  guidedMeanRows({params.radius, params.input, params.guide, params.guideMedian, params.dst}, rows);
  filterCorners(params, rows);
}

}  // namespace

FloatPlane guidedMedianFilter(int radius, const FloatPlane& input, const Plane& guide,
                              Bands bands) {
  Plane guideMedian(guide.rows(), guide.cols());
  return runFilter(bands, guidedMedianBandWorker, radius, input, guide, guideMedian);
}

}  // namespace Oru
