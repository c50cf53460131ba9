#pragma once

#include <cstddef>
#include <cstdint>

namespace Plugin {

class Host;

// Runs band `band` of `bandCount` for `host` and returns 0.
using BandWorker = int (*)(Host* host, void* ignored, std::uint64_t band, std::uint64_t bandCount,
                           void* params);

// The host's services as the engine sees them: a failure is an exception.
class Host {
 public:
  using Handle = void*;

  virtual ~Host() = default;
  virtual int reservedQuery() = 0;

  // Uninitialised storage, never null. Safe to call from several bands at once.
  virtual void* allocate(std::size_t bytes) = 0;
  virtual void deallocate(void* storage) noexcept = 0;
  virtual Handle allocateHandle(std::size_t bytes) = 0;
  virtual void releaseHandle(Handle handle) noexcept = 0;
  virtual void* handlePointer(Handle handle) = 0;

  // At least 1.
  virtual int workerCount() = 0;
  virtual void reservedNotify(void* value) = 0;
  virtual void parallelFor(BandWorker worker, void* params, std::uint64_t count) = 0;

  // Both throw Interrupted to stop the call. A null `handle` stands for the default one.
  virtual void abortCheck(const Handle* handle) = 0;
  virtual void reportProgress(const Handle* handle, int step, int total) = 0;
};

}  // namespace Plugin
