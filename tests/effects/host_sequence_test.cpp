// What the smoothing effects ask of their host, and in which order.
#include <gmock/gmock.h>

#include <bit>
#include <cstdlib>
#include <functional>

#include "effects/smoothing/growing_passes.h"
#include "effects/smoothing/rank_core.h"
#include "effects/smoothing/selective_median.h"
#include "host/exceptions.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

// A host that writes down its calls: '?' a stop check, 'w' a worker count, "[n]" a run of n bands
// and '^' the first block of storage. With `floatPlane` set, 'f' is a block of that many floats.
// Bands run one after another on the calling thread, so the log has one order.
class RecordingHost final : public Plugin::Host {
 public:
  explicit RecordingHost(int workerCount) : workers(workerCount) {}
  ~RecordingHost() override { EXPECT_EQ(blocksOnLoan, 0); }

  int reservedQuery() override { return 0; }
  void* allocate(std::size_t bytes) override {
    if (allocationsUntilFailure >= 0 && allocationsUntilFailure-- == 0) throw std::bad_alloc();
    if (!allocated) log += '^';
    if (floatPlane > 0 && bytes == floatPlane * sizeof(float)) log += 'f';
    allocated = true;
    ++blocksOnLoan;
    return std::malloc(std::max<std::size_t>(bytes, 1));
  }
  void deallocate(void* storage) noexcept override {
    if (storage != nullptr) --blocksOnLoan;
    std::free(storage);
  }
  Handle allocateHandle(std::size_t bytes) override { return allocate(bytes); }
  void releaseHandle(Handle handle) noexcept override { deallocate(handle); }
  void* handlePointer(Handle handle) override { return handle; }
  int workerCount() override {
    log += 'w';
    return workers;
  }
  void reservedNotify(void*) override {}
  void parallelFor(Plugin::BandWorker worker, void* params, std::uint64_t count) override {
    log.append("[").append(std::to_string(count)).append("]");
    for (std::uint64_t band = 0; band < count; ++band) worker(this, nullptr, band, count, params);
  }
  void abortCheck(const Handle*) override {
    log += '?';
    if (checksUntilStop >= 0 && checksUntilStop-- == 0) throw Plugin::Interrupted();
  }
  void reportProgress(const Handle*, int step, int) override { log += std::to_string(step); }

  // Starts a new log.
  void clear() {
    log.clear();
    allocated = false;
  }

  int workers;
  std::size_t floatPlane = 0;
  int checksUntilStop = -1;  // counts down; the check that finds it at 0 stops
  int allocationsUntilFailure = -1;
  std::string log;

 private:
  bool allocated = false;
  int blocksOnLoan = 0;
};

constexpr Extent kSize{12, 16};

Image frameOf(int planes) {
  return imageOfChannels(planes, [](std::size_t c) { return patchyPlane(kSize, c + 1); });
}

// One call on a small frame, and the calls that its host sees. With `stopAt` set, the host stops at
// that check, counted from 0, and the log ends there.
struct Case {
  const char* effect;
  int planes;
  int workers;
  std::function<void(const Image&)> run;
  const char* expected;
  int stopAt = -1;
};

TEST(HostSequence, EachEffectAsksInItsOrder) {
  // The core takes its band count from its caller.
  const auto rankCore = [](int bands) {
    return [=](const Image& image) { rankCoreMix(image.planes[0], 1, Bands{bands}); };
  };
  const std::vector<Case> cases{
      // The first check and the band count come before the luma is made.
      {"sigma median", 3, 3, [](const Image& i) { sigmaMedianLuma(1, 10, 2, i, 1); },
       "?w^[2]?[2]?"},
      {"sigma median", 3, 1, [](const Image& i) { sigmaMedianLuma(1, 10, 2, i, 1); }, "?w^??"},
      {"separable sigma median", 3, 3,
       [](const Image& i) { sigmaMedianLumaSeparable(1, 10, 2, i, 1); }, "?w^[2]?[2]?"},
      {"tolerance mode", 3, 3, [](const Image& i) { toleranceModeSmooth(1, 5, 2, i, 1); },
       "?w^[2]?[2]?"},
      {"tolerance mode plane", 1, 3, [](const Image& i) { toleranceModeLumaPlane(1, 5, 2, i); },
       "?w^[2]?[2]?"},
      {"tolerance mode plane", 3, 3, [](const Image& i) { toleranceModeLumaPlane(1, 5, 0, i); },
       "?w^"},
      // In bands each deviation follows its median; on one band both medians come first.
      {"rank core", 1, 1, rankCore(1), "^?ff?", 1},
      {"rank core", 1, 2, rankCore(2), "^[2]f[2]?[2]f[2]?", 1},
      // Per channel, a colour frame's band count comes before the strength test.
      {"selective median", 3, 3, [](const Image& i) { selectiveMedianLuma({}, 1, 2, i, 0.5f); },
       "?w^[3]?f[3]?w[3]?w[2]"},
      {"selective median", 3, 1, [](const Image& i) { selectiveMedianLuma({}, 1, 1, i, 0.5f); },
       "?w^?f?w?"},
      {"selective median", 3, 3, [](const Image& i) { selectiveMedianLuma({}, 1, 2, i, 0); }, "?^"},
      {"per channel", 3, 3, [](const Image& i) { selectiveMedianRgb({}, 1, 2, i, 0.5f); },
       "?w^[3][3][3]?f[3]f[3]f[3]?w[3][3][3]?w[2][2][2]"},
      {"per channel", 3, 3, [](const Image& i) { selectiveMedianRgb({}, 1, 2, i, 0); }, "?w^"},
      {"per channel", 1, 3, [](const Image& i) { selectiveMedianRgb({}, 1, 1, i, 0.5f); },
       "?w^[3]?f[3]?w[3]?"},
      {"per channel", 1, 3, [](const Image& i) { selectiveMedianRgb({}, 1, 2, i, 0); }, "?^"},
      {"measuring per channel", 3, 3,
       [](const Image& i) {
         ChannelRanges ranges;
         measureSelectiveMedianRgb(ranges, 1, 2, i, 0);
       },
       "?w^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.effect << " of " << c.planes << " planes on " << c.workers << " workers");
    RecordingHost host(c.workers);
    host.floatPlane = kSize.rows * kSize.cols;
    const Plugin::HostGuard guard(host);
    const Image image = frameOf(c.planes);
    host.clear();
    host.checksUntilStop = c.stopAt;
    if (c.stopAt < 0) {
      c.run(image);
    } else {
      EXPECT_THROW(c.run(image), Plugin::Interrupted);
    }
    EXPECT_EQ(host.log, c.expected);
  }
}

// Whichever check stops it and whichever allocation fails, a measurement writes all of its ranges
// or none: none when it stops before its weights are made, all when it stops at the check after
// them.
TEST(HostSequence, AMeasurementThatDoesNotFinishLeavesTheRanges) {
  struct Measurement {
    const char* name;
    int planes;
    std::function<void(ChannelRanges&, const Image&)> run;
  };
  const Measurement measurements[] = {
      {"luma", 3,
       [](ChannelRanges& r, const Image& i) { measureSelectiveMedianLuma(r[0], 1, 2, i, 0.5f); }},
      {"per channel", 3,
       [](ChannelRanges& r, const Image& i) { measureSelectiveMedianRgb(r, 1, 2, i, 0.5f); }},
      {"one plane per channel", 1,
       [](ChannelRanges& r, const Image& i) { measureSelectiveMedianRgb(r, 1, 2, i, 0.5f); }},
  };
  using Floats = std::array<float, 6>;
  constexpr ChannelRanges kBefore{{{-1, -2}, {-3, -4}, {-5, -6}}};
  for (const Measurement& m : measurements) {
    for (const int workers : {1, 3}) {
      for (const bool stops : {true, false}) {
        SCOPED_TRACE(testing::Message() << m.name << " on " << workers << " workers, "
                                        << (stops ? "stopped" : "out of memory"));
        int RecordingHost::*countdown =
            stops ? &RecordingHost::checksUntilStop : &RecordingHost::allocationsUntilFailure;
        RecordingHost host(workers);
        const Plugin::HostGuard guard(host);
        const Image image = frameOf(m.planes);
        ChannelRanges finished = kBefore;
        m.run(finished, image);
        EXPECT_NE(std::bit_cast<Floats>(finished), std::bit_cast<Floats>(kBefore));
        if (m.planes == 1) {  // green and blue have no range
          using Pairs = std::array<DeviationRanges, 2>;
          using Four = std::array<float, 4>;
          EXPECT_EQ(std::bit_cast<Four>(Pairs{finished[1], finished[2]}), Four{});
        }

        for (int turn = 0; host.*countdown < 0; ++turn) {
          SCOPED_TRACE(testing::Message() << "turn " << turn);
          host.*countdown = turn;
          ChannelRanges ranges = kBefore;
          bool failed = false;
          try {
            m.run(ranges, image);
          } catch (const Plugin::Interrupted&) {
            failed = true;
          } catch (const std::bad_alloc&) {
            failed = true;
          }
          ASSERT_EQ(failed, host.*countdown < 0);
          const Floats got = std::bit_cast<Floats>(ranges);
          if (!failed || stops) {
            constexpr int kChecksBeforeTheWeights = 3;
            const bool written = !failed || turn >= kChecksBeforeTheWeights;
            EXPECT_EQ(got, std::bit_cast<Floats>(written ? finished : kBefore));
          } else {
            EXPECT_THAT(got, testing::AnyOf(std::bit_cast<Floats>(kBefore),
                                            std::bit_cast<Floats>(finished)));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace Tests
