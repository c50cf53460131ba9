#pragma once

#include <atomic>
#include <string>
#include <unordered_map>

#include "oru_pellum/oru_pellum.h"
#include "runner/thread_pool.h"

namespace Tests {

// An OuterHost that logs what it is asked and fails when told to. Every block is fresh from the
// heap and exactly as large as asked, so that the sanitizers see each slip.
class TestHost : public Oru::OuterHost {
 public:
  explicit TestHost(int workerThreads = 1)
      : workers(workerThreads), pool(std::min(workerThreads, 4)) {}
  // Fails the test if a block is still on loan.
  ~TestHost() override;

  Handle allocateHandle(std::size_t bytes) override;
  void* handlePointer(Handle handle) override;
  void releaseHandle(Handle handle) override;
  void parallelFor(BandCallback callback, void* context, std::uint64_t count) override;
  int workerCount() override;
  void abortCheck(Handle handle) override;
  void reportProgress(Handle handle, int step, int total) override;

  void answer(Oru::ErrorCode code, const char* message = nullptr);
  // Answers `failure`, with the message if failures say why.
  void fail(const char* message);

  int workers;
  std::uint8_t garbage = 0xA5;  // what new memory holds
  // Otherwise a handle is a ticket of its own, which fails the test if anyone writes to it.
  bool handlesAreAddresses = true;

  // Each counts down, and the call that finds it at 0 fails: an allocation with the message
  // "no room", a worker count with "no workers", and a parallel-for, once its bands have run, with
  // "no bands".
  int allocationsUntilFailure = -1;
  int workerCountsUntilFailure = -1;
  int parallelForsUntilFailure = -1;
  int checksUntilStop = -1;  // stop checks and progress reports
  Oru::ErrorCode failure = Oru::ErrorCode::OutOfMemory;
  // What a failure leaves in the status message.
  enum class Why { Said, Unsaid, Empty };  // its message, none, or ""
  Why failuresSay = Why::Said;
  Oru::ErrorCode stop = Oru::ErrorCode::Interrupted;

  // A digit for a progress step, '?' for a stop check, "[n]" for a run of n bands.
  std::string log;
  std::atomic<int> blocksOnLoan = 0;

 private:
  struct Ticket {
    void* block;
    std::size_t bytes;
  };

  std::unordered_map<Handle, Ticket> tickets;
  Runner::ThreadPool pool;
};

// How a host strays from the bands that it is asked for.
struct Miscount {
  int extra = 0;   // bands run after the last one asked for; negative drops the last ones
  int told = 0;    // how many bands more than were asked for each band is told there are
  int first = 0;   // the first band run
  int again = -1;  // a band run a second time after the others, unless negative
};

// Runs bands one after another as `miscount` says.
class MiscountingHost : public TestHost {
 public:
  MiscountingHost(int workerThreads, Miscount miscount) : TestHost(workerThreads), how(miscount) {}

  void parallelFor(BandCallback callback, void* context, std::uint64_t count) override {
    answer(Oru::ErrorCode::None);
    const std::uint64_t told = count + how.told;
    for (std::uint64_t band = how.first; band < count + how.extra; ++band)
      callback(nullptr, band, told, nullptr, context);
    if (how.again >= 0) callback(nullptr, how.again, told, nullptr, context);
  }

 private:
  Miscount how;
};

}  // namespace Tests
