#include "filters/guided_median.h"

#include <cfloat>
#include <vector>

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

// The window's samples summed by guide value. The sums are fixed-point, so a sample takes away
// exactly what it brought and nothing drifts. Samples beyond the scale of bytes are summed apart,
// in tiers of growing magnitude with units to match, where they cannot swamp the others.
class GuidedSums {
 public:
  GuidedSums(const FloatPlane& input, const Plane& guide)
      : samples(input.data()), guides(guide.data()) {}

  void add(std::ptrdiff_t index) { tally(index, 1); }
  void remove(std::ptrdiff_t index) { tally(index, -1); }

  float meanAt(int level) const {
    std::int64_t count = byLevel[level].count;
    double sum = static_cast<double>(byLevel[level].units) / kUnitsPerLevel;
    if (level == 0 || level == kLevelCount - 1) {
      double unit = 1.0 / kUnitsPerLevel;
      for (const Total& tier : byTier[level != 0]) {
        unit *= kLevelCount;
        count += tier.count;
        sum += static_cast<double>(tier.units) * unit;
      }
    }
    if (std::abs(sum) > FLT_MAX) return static_cast<float>(sum / static_cast<double>(count));
    return (1.0f / toF32Eval(count)) * static_cast<float>(sum);
  }

 private:
  struct Total {
    std::int64_t count = 0;
    std::int64_t units = 0;
  };

  // Holds every float from 0.5 up exactly, and 2^31 samples of up to 256 without overflow.
  static constexpr float kUnitsPerLevel = 1 << 24;
  static constexpr int kTiers = 15;  // each 256 times the last, up to FLT_MAX

  void tally(std::ptrdiff_t index, int sign) {
    float sample = samples[index];
    Total* total = &byLevel[guides[index]];
    if (!(std::abs(sample) < kLevelCount)) [[unlikely]] {
      if (!std::isfinite(sample)) sample = guides[index];
      for (int tier = 0; std::abs(sample) >= kLevelCount; ++tier) {
        total = &byTier[sample > 0][tier];
        sample /= kLevelCount;
      }
    }
    total->count += sign;
    total->units += sign * static_cast<std::int64_t>(sample * kUnitsPerLevel);
  }

  const float* samples;
  const std::uint8_t* guides;
  std::array<Total, kLevelCount> byLevel{};
  std::array<std::array<Total, kTiers>, 2> byTier{};  // negative, positive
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
  const Extent extent = extentOf(params.input);
  scanWindow(Window::square(params.radius), extent, {rows, {0, extent.cols}},
             GuidedSums(params.input, params.guide), [&](const GuidedSums& sums, int y, int x) {
               params.dst(y, x) = sums.meanAt(params.guideMedian(y, x));
             });
  filterCorners(params, rows);
}

}  // namespace

FloatPlane guidedMedianFilter(int radius, const FloatPlane& input, const Plane& guide,
                              Bands bands) {
  Plane guideMedian(guide.rows(), guide.cols());
  return runFilter(bands, guidedMedianBandWorker, radius, input, guide, guideMedian);
}

}  // namespace Oru
