// Row bands: the one way in which work reaches the host's workers.
//
// A kernel's band worker is a function of its parameter record and a range of rows. It may read
// any row of its sources and writes only those rows of its destination.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "host/current_host.h"
#include "host/exceptions.h"
#include "host/span.h"

namespace Oru {

using Rows = Span;

// Into how many bands a plane is cut. A single band runs on the calling thread.
struct Bands {
  int count = 1;

  // One band for each of the host's workers.
  static Bands perWorker() { return {hostWorkerCount()}; }

  // As many of these bands as leaves each one taller than twice the kernel's halo.
  Bands forHalo(int height, std::int64_t halo) const {
    const std::int64_t most = height / (2 * std::max<std::int64_t>(halo, 0) + 1);
    return {static_cast<int>(std::clamp<std::int64_t>(most, 1, count))};
  }
};

// A bit for each band that the host is asked to run, set when the band starts.
class BandsStarted {
 public:
  explicit BandsStarted(std::uint64_t bandCount)
      : count(bandCount), words((bandCount + kWordBits - 1) / kWordBits) {}

  // False when the band had started before.
  bool start(std::uint64_t band) {
    const std::uint64_t bit = std::uint64_t{1} << band % kWordBits;
    return (words[band / kWordBits].fetch_or(bit) & bit) == 0;
  }

  // The first band that has not started, or the count when all have.
  std::uint64_t firstMissing() const {
    for (std::uint64_t word = 0; word < words.size(); ++word) {
      const std::uint64_t missing = ~words[word].load();
      if (missing != 0) return std::min(word * kWordBits + std::countr_zero(missing), count);
    }
    return count;
  }

 private:
  static constexpr std::uint64_t kWordBits = 64;

  std::uint64_t count;
  std::vector<std::atomic<std::uint64_t>> words;
};

// "band B of C", as the refusals of a careless host name a band.
inline std::string bandOf(std::uint64_t band, std::uint64_t count) {
  return "band " + std::to_string(band) + " of " + std::to_string(count);
}

// Runs `worker` over all rows of a plane and returns when every band is done. Empty bands are
// skipped.
template <class Params>
void runBands(Bands bands, int height, void (*worker)(const Params&, Rows), const Params& params) {
  auto runBand = [&](int band) {
    const Rows rows = Span::part(band, bands.count, height);
    if (rows.count() > 0) worker(params, rows);
  };
  if (bands.count == 1) return runBand(0);

  // A band that the host makes up or runs a second time is refused before it touches a row, and
  // one that it skips when it returns.
  const auto count = static_cast<std::uint64_t>(bands.count);
  BandsStarted started(count);
  auto runAskedBand = [&](std::uint64_t band, std::uint64_t bandCount) {
    if (bandCount != count || band >= count) {
      throw Exception("the host ran " + bandOf(band, bandCount) +
                      ", but was asked for bands 0 to " + std::to_string(count - 1));
    }
    if (!started.start(band)) {
      throw Exception("the host ran " + bandOf(band, count) + " twice");
    }
    runBand(static_cast<int>(band));
  };
  const Plugin::BandWorker onHostThread = [](Plugin::Host* host, void*, std::uint64_t band,
                                             std::uint64_t bandCount, void* run) {
    const Plugin::HostGuard guard(*host);
    (*static_cast<decltype(runAskedBand)*>(run))(band, bandCount);
    return 0;
  };
  hostParallelFor(onHostThread, &runAskedBand, count);
  if (const std::uint64_t band = started.firstMissing(); band < count) {
    throw Exception("the host returned before it ran " + bandOf(band, count));
  }
}

}  // namespace Oru
