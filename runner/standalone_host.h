#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "oru_pellum/oru_pellum.h"
#include "runner/thread_pool.h"

namespace Runner {

// A small but complete OuterHost. It serves one call at a time.
class StandaloneHost final : public Oru::OuterHost {
 public:
  explicit StandaloneHost(int workerThreads) : workers(workerThreads), pool(workerThreads) {}

  static int defaultWorkerCount();

  // Ends the running call, and later ones, at their next check. Safe in a signal handler.
  void requestStop() { stopping = true; }
  bool stopRequested() const { return stopping; }

  // The most memory that has been on loan at once.
  std::size_t peakBytes() const { return peak; }

  Handle allocateHandle(std::size_t bytes) override;
  void* handlePointer(Handle handle) override;
  void releaseHandle(Handle handle) override;
  void parallelFor(BandCallback callback, void* context, std::uint64_t count) override;
  int workerCount() override;
  void abortCheck(Handle handle) override;
  void reportProgress(Handle handle, int step, int total) override;

  std::function<void(int step, int total)> onProgress;

 private:
  struct Block {
    std::unique_ptr<std::byte[]> memory;
    std::size_t size;
    bool lent;
  };

  Block& spareBlock(std::size_t bytes);

  int workers;
  ThreadPool pool;
  std::atomic<bool> stopping = false;

  // Released blocks are kept: the next frame asks for the same sizes, and fresh pages are slow.
  std::mutex memoryLock;
  std::list<Block> blocks;
  std::size_t onLoan = 0;
  std::size_t peak = 0;
};

}  // namespace Runner
