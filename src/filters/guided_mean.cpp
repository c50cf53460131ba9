// Every column keeps its samples in the window's rows summed by guide value, and a pixel adds up
// the columns for the one value that it wants.
//
// The sums are fixed-point, so a sample takes away exactly what it brought and nothing drifts.
// Samples beyond the scale of bytes are summed apart, in tiers of growing magnitude with units to
// match, where they cannot swamp the others.
#include "filters/guided_mean.h"

#include <cfloat>
#include <vector>

#include "filters/column_kernels.h"
#include "filters/window_scan.h"
#include "image/formulas.h"
#include "image/levels.h"

namespace Oru {
namespace {

// Holds every float from 0.5 up exactly, and 2^31 samples of up to 256 without overflow.
constexpr float kUnitsPerLevel = 1 << 24;
constexpr int kTiers = 15;  // each 256 times the last, up to FLT_MAX

// A bin is a guide value, or a tier below black or above white.
constexpr int kBinCount = kLevelCount + 2 * kTiers;
int binOfTier(int tier, bool aboveWhite) { return kLevelCount + 2 * tier + int{aboveWhite}; }

struct Total {
  std::int64_t count = 0;
  std::int64_t units = 0;

  void add(const Total& other, int sign) {
    count += sign * other.count;
    units += sign * other.units;
  }
};

class ColumnSums {
 public:
  ColumnSums(const GuidedMeanParams& params, int columnCount)
      : samples(params.input.data()),
        guides(params.guide.data()),
        stride(columnCount | 1),  // odd, so that the bins spread over the cache
        columns(kBinCount * stride) {}

  void tally(std::ptrdiff_t index, int column, int sign) {
    float sample = samples[index];
    int bin = guides[index];
    if (!(std::abs(sample) < kLevelCount)) [[unlikely]] {
      if (!std::isfinite(sample)) sample = guides[index];
      for (int tier = 0; std::abs(sample) >= kLevelCount; ++tier, sample /= kLevelCount) {
        bin = binOfTier(tier, sample > 0);
        tiersInUse = std::max(tiersInUse, tier + 1);
      }
    }
    columns[bin * stride + column].add({1, static_cast<std::int64_t>(sample * kUnitsPerLevel)},
                                       sign);
  }

  // `sweep` changes whenever the columns have; within one, windows only move right.
  float mean(int level, Span window, std::int64_t sweep) {
    const Total plain = totalOf(level, window, sweep);
    std::int64_t count = plain.count;
    double unit = 1.0 / kUnitsPerLevel;
    double sum = static_cast<double>(plain.units) * unit;
    for (int tier = 0; tier < tiersInUse && (level == 0 || level == kLevelCount - 1); ++tier) {
      const Total beyond = totalOf(binOfTier(tier, level != 0), window, sweep);
      unit *= kLevelCount;
      count += beyond.count;
      sum += static_cast<double>(beyond.units) * unit;
    }
    if (std::abs(sum) > FLT_MAX) return static_cast<float>(sum / static_cast<double>(count));
    return (1.0f / toF32Eval(count)) * static_cast<float>(sum);
  }

 private:
  struct Known {
    Total total;
    Span window{};
    std::int64_t sweep = -1;
  };

  // A wide window is moved on from where the bin was last asked for, if that was near.
  Total totalOf(int bin, Span window, std::int64_t sweep) {
    constexpr int kCheapToAdd = 24;
    const auto over = [column = &columns[bin * stride]](int first, int end) {
      Total total;
      for (int x = first; x < end; ++x) total.add(column[x], 1);
      return total;
    };
    if (window.count() <= kCheapToAdd) return over(window.first, window.end);

    Known& last = known[bin];
    if (last.sweep == sweep && window.first - last.window.first < window.count() / 2) {
      last.total.add(over(last.window.end, window.end), 1);
      last.total.add(over(last.window.first, window.first), -1);
    } else {
      last.total = over(window.first, window.end);
    }
    last.window = window;
    last.sweep = sweep;
    return last.total;
  }

  const float* samples;
  const std::uint8_t* guides;
  std::size_t stride;
  std::vector<Total> columns;
  std::array<Known, kBinCount> known{};
  int tiersInUse = 0;
};

void meanByColumns(const GuidedMeanParams& params, Rows rows, Span xs) {
  const Extent extent = extentOf(params.input);
  const Span cols = xs.widened(params.radius, extent.cols);
  ColumnSums sums(params, cols.count());
  const auto tallyRow = [&](int y, int sign) {
    for (int x = cols.first; x < cols.end; ++x)
      sums.tally(y * extent.cols + x, x - cols.first, sign);
  };
  slideDown(
      rows, params.radius, extent.rows, [&](int y) { tallyRow(y, 1); },
      [&](int y) { tallyRow(y, -1); },
      [&](int y, Span /*held*/) {
        const std::uint8_t* wanted = params.wanted.row(y);
        float* out = params.dst.row(y);
        for (int x = xs.first; x < xs.end; ++x) {
          out[x] = sums.mean(wanted[x], spanAround(x - cols.first, params.radius, cols.count()), y);
        }
      });
}

// For the window scan, the whole window is one column.
struct WindowSums {
  void add(std::ptrdiff_t index) { sums.tally(index, 0, 1); }
  void remove(std::ptrdiff_t index) { sums.tally(index, 0, -1); }

  ColumnSums sums;
};

}  // namespace

void guidedMeanRows(const GuidedMeanParams& params, Rows rows) {
  const ColumnJob job{params.radius, params.guide.data(), extentOf(params.guide), rows};
  if (job.fits()) {
    constexpr int kMinTileWidth = 96;
    return job.forEachTile(kMinTileWidth,
                           [&](Span xs) { vectorised([&] { meanByColumns(params, rows, xs); }); });
  }
  scanWindow(Window::square(params.radius), job.extent, {rows, {0, job.extent.cols}},
             WindowSums{{params, 1}}, [&](WindowSums& window, int y, int x) {
               params.dst(y, x) = window.sums.mean(params.wanted(y, x), {0, 1}, 0);
             });
}

}  // namespace Oru
