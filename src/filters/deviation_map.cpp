// A deviation is a whole sum over the window's area, so a frame has few different ones. Each result
// is remembered under that sum and computed about once.
#include "filters/deviation_map.h"

#include <array>
#include <bit>
#include <vector>

#include "image/vector_loop.h"

namespace Oru {
namespace {

constexpr double kMaxEntries = 1 << 16;
constexpr double kUsualDeviations = 64;  // larger ones share entries with these
constexpr float kClearOfRounding = 0.25f;
constexpr std::size_t kBatch = 1024;

struct Entry {
  std::uint32_t deviationBits = ~0U;  // a NaN
  float result = 0;
};

}  // namespace

void mapDeviations(std::span<const float> deviations, Window window, float* out,
                   const std::function<float(float)>& function) {
  std::vector<Entry> known(std::bit_ceil(static_cast<std::size_t>(std::min(
      {window.area() * kUsualDeviations, kMaxEntries, static_cast<double>(deviations.size())}))));
  const auto lastEntry = static_cast<int>(known.size() - 1);
  const auto toSum = static_cast<float>(std::min(window.area(), kMaxEntries));

  std::array<int, kBatch> entries;
  std::array<float, kBatch> results;
  for (std::size_t done = 0; done < deviations.size(); done += kBatch) {
    const auto batch = deviations.subspan(done, std::min(kBatch, deviations.size() - done));
    forEachIndex(std::ssize(batch), [=, entry = entries.data()](auto i) {
      entry[i] = static_cast<int>(batch[i] * toSum + kClearOfRounding) & lastEntry;
    });
    for (std::size_t i = 0; i < batch.size(); ++i) {
      Entry& entry = known[entries[i]];
      const auto bits = std::bit_cast<std::uint32_t>(batch[i]);
      if (entry.deviationBits != bits) [[unlikely]]
        entry = {bits, function(batch[i])};
      results[i] = entry.result;
    }
    // Whole cache lines at once: another core may still hold them.
    std::copy_n(results.begin(), batch.size(), out + done);
  }
}

}  // namespace Oru
