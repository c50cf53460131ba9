// Fails each heap allocation of a render in turn, each time in a fresh process whose bands all run
// on new threads, and checks that the call ends as out of memory with no block left on loan. The
// library is loaded as a host loads it: only then does a thread's first use of its per-thread state
// allocate, and a failure there would end the process. Then it loads and unloads the library more
// often than the thread-specific storage keys left to it allow, unless each unload gives its key
// back.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "runner/engine.h"
#include "tests/support/frames.h"

// The C library's own allocator, behind its malloc.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* storage, std::size_t bytes);
void __libc_free(void* storage);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// While armed, heap allocations on every thread are counted, and the one numbered `failAt` fails.
std::atomic<bool> armed = false;
std::atomic<long> allocationCount = 0;
long failAt = 0;

// A failed allocation sets errno, as the C library's does: its thread start checks it.
bool allocationFails() {
  if (!armed || ++allocationCount != failAt) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" void* malloc(std::size_t bytes) noexcept {
  return allocationFails() ? nullptr : __libc_malloc(bytes);
}

extern "C" void* calloc(std::size_t count, std::size_t bytes) noexcept {
  return allocationFails() ? nullptr : __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* storage, std::size_t bytes) noexcept {
  return allocationFails() ? nullptr : __libc_realloc(storage, bytes);
}

extern "C" void free(void* storage) noexcept { __libc_free(storage); }

namespace {

constexpr int kWorkers = 4;

// Allocates from the heap and starts a new thread for every band. A thread that cannot be started
// is out of memory.
class FreshThreadHost final : public Oru::OuterHost {
 public:
  explicit FreshThreadHost(int workerThreads) : workers(workerThreads) {}

  int blocksOnLoan() const { return onLoan; }

  Handle allocateHandle(std::size_t bytes) override {
    void* block = std::malloc(bytes);
    statusCode = block != nullptr ? Oru::ErrorCode::None : Oru::ErrorCode::OutOfMemory;
    if (block != nullptr) ++onLoan;
    return block;
  }

  void* handlePointer(Handle handle) override {
    statusCode = Oru::ErrorCode::None;
    return handle;
  }

  void releaseHandle(Handle handle) override {
    std::free(handle);
    --onLoan;
  }

  void parallelFor(BandCallback callback, void* context, std::uint64_t count) override {
    if (count > kWorkers) {
      statusCode = Oru::ErrorCode::OtherFailure;
      return;
    }
    std::array<std::thread, kWorkers> threads;
    std::array<std::exception_ptr, kWorkers> failures;
    bool started = true;
    for (std::uint64_t band = 0; band < count && started; ++band) {
      try {
        threads[band] = std::thread([=, &failures] {
          try {
            callback(nullptr, band, count, nullptr, context);
          } catch (...) {
            failures[band] = std::current_exception();
          }
        });
      } catch (...) {
        started = false;
      }
    }
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    statusCode = started ? Oru::ErrorCode::None : Oru::ErrorCode::OutOfMemory;
  }

  int workerCount() override {
    statusCode = Oru::ErrorCode::None;
    return workers;
  }

  void abortCheck(Handle /*handle*/) override { statusCode = Oru::ErrorCode::None; }

  void reportProgress(Handle /*handle*/, int /*step*/, int /*total*/) override {
    statusCode = Oru::ErrorCode::None;
  }

 private:
  int workers;
  std::atomic<int> onLoan = 0;
};

// Takes all thread-specific storage keys but `spare`, for good, as a host that uses many might. The
// library then gets one of the last ones, whose values a thread keeps in a block that it allocates
// when it first sets one.
void takeAllKeysBut(int spare) {
  std::vector<pthread_key_t> taken;
  pthread_key_t key{};
  while (pthread_key_create(&key, nullptr) == 0) taken.push_back(key);
  for (int i = 0; i < spare && !taken.empty(); ++i) {
    pthread_key_delete(taken.back());
    taken.pop_back();
  }
}

// How a render ended, as its process's exit code. The C library's loader ends a process that it
// cannot go on with by 127.
enum Outcome { kOutOfMemory = 0, kNothingFailed = 1, kWrong = 2, kKilled = 127 };

// Renders a frame with the engine freshly loaded; when `failing` its `failAt`-th allocation fails.
Outcome render(int side, int workers, bool failing) {
  const Runner::Engine engine(ORU_LIBRARY);
  FreshThreadHost host(workers);
  const Runner::Frame frame = Tests::patchyFrame(side, side, 3);
  const Oru::HostImage in = frame.describe();
  const Oru::BlurParams blur{1, 2, 5};
  std::array<float, Oru::kParamCount> params{};
  Oru::HostImage out{};
  Oru::EntryResult result{};

  allocationCount = 0;
  armed = failing;
  engine.entry(Oru::EntrySelector::Render, params.data(), &in, &out, &blur, &result, &host);
  armed = false;
  const bool failed = failing && allocationCount >= failAt;

  std::free(result.errorMessage);
  if (result.errorCode == Oru::ErrorCode::None) Runner::Frame::take(out, host);
  const int leftOnLoan = host.blocksOnLoan();
  if (leftOnLoan != 0) {
    std::fprintf(stderr, "failing allocation %ld: %d blocks left on loan\n", failing ? failAt : 0,
                 leftOnLoan);
    return kWrong;
  }
  const auto expected = failed ? Oru::ErrorCode::OutOfMemory : Oru::ErrorCode::None;
  if (result.errorCode != expected) {
    std::fprintf(stderr, "failing allocation %ld: error code %u, not %u\n", failing ? failAt : 0,
                 static_cast<unsigned>(result.errorCode), static_cast<unsigned>(expected));
    return kWrong;
  }
  return failed ? kOutOfMemory : kNothingFailed;
}

// Runs a render that fails at `failAt` in a process of its own.
Outcome renderInChild() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) std::_Exit(render(64, kWorkers, true));
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return kWrong;
  if (!WIFEXITED(status)) return kKilled;
  const int code = WEXITSTATUS(status);
  return code == kOutOfMemory || code == kNothingFailed ? static_cast<Outcome>(code)
         : code == kKilled                              ? kKilled
                                                        : kWrong;
}

}  // namespace

int main() try {
  takeAllKeysBut(2);
  constexpr long kMostAllocations = 100000;
  std::array<int, 128> counts{};
  for (failAt = 1; failAt < kMostAllocations; ++failAt) {
    const Outcome outcome = renderInChild();
    ++counts[outcome];
    if (outcome == kNothingFailed) break;
    if (outcome == kKilled) std::fprintf(stderr, "allocation %ld killed the process\n", failAt);
  }
  const int cases = static_cast<int>(failAt - 1);
  std::printf("%d failed allocations: %d out of memory, %d killed, %d wrong\n", cases,
              counts[kOutOfMemory], counts[kKilled], counts[kWrong]);

  constexpr int kLoads = 20;
  for (int load = 0; load < kLoads; ++load) {
    if (render(16, 1, false) != kNothingFailed) {
      std::fprintf(stderr, "load %d of the library failed to render\n", load + 1);
      return 1;
    }
  }
  return counts[kOutOfMemory] == cases && counts[kNothingFailed] == 1 ? 0 : 1;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
