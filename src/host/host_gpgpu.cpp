/*
 * Forwards engine calls to an OuterHost and turns what it leaves in its status fields into C++
 * exceptions. Most services make the outer call and then pass its status to checkHostStatus, which
 * must happen before another call can replace that status. Memory calls do this under one mutex,
 * since bands allocate concurrently. Stop requests change exception type at the border, in both
 * directions around parallelFor.
 */
#include "host/host_gpgpu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/exceptions.h"

namespace Plugin {
namespace {

// Lives on the stack of parallelFor, so the host must finish its bands before that call returns.
struct ParallelForClosure {
  Host* host;
  BandWorker worker;
  void* params;
};

// Host code only ever meets Oru::Interrupted, engine code only Plugin::Interrupted.
int parallelForTrampoline(void* /*ignored*/, std::uint64_t band, std::uint64_t bandCount,
                          void* alsoIgnored, void* context) {
  const auto& closure = *static_cast<const ParallelForClosure*>(context);
  try {
    return closure.worker(closure.host, &alsoIgnored, band, bandCount, closure.params);
  } catch (const Interrupted&) {
    // Other exceptions pass through the host's code unchanged.
    throw Oru::Interrupted();
  }
}

// However a stop check or a progress report fails, the call is over.
template <class Service>
void stopOnFailure(Oru::OuterHost& host, const char* name, Service service) {
  try {
    service();
    checkHostStatus(host, name);
  } catch (...) {
    throw Interrupted();
  }
}

// Releases a handle unless the allocation that asked for it completes.
struct PendingHandle {
  // Calls the outer host directly because allocate still holds memoryLock, which is not recursive;
  // the adapter's own releaseHandle would lock it again.
  ~PendingHandle() {
    if (!mapped) host.releaseHandle(handle);
  }

  Oru::OuterHost& host;
  Host::Handle handle;
  bool mapped = false;
};

}  // namespace

void checkHostStatus(Oru::OuterHost& host, const char* service) {
  // Taking the pointer out of the host leaves null there, so a later check cannot reuse or free
  // the same text, and the buffer is freed on every path, throws included.
  const std::unique_ptr<char, decltype(&std::free)> message(
      std::exchange(host.statusMessage, nullptr), &std::free);
  const Oru::ErrorCode code = host.statusCode;
  // The codes that carry a message always have one: the service and its status, if the host
  // left none.
  const auto text = [&] {
    // An empty message counts as none.
    if (message && *message) return std::string(message.get());
    return std::string("the host's ") + service + " failed with status " +
           std::to_string(static_cast<std::uint32_t>(code));
  };
  switch (code) {
    case Oru::ErrorCode::None:
      return;
    case Oru::ErrorCode::OutOfMemory:
      throw std::bad_alloc();
    case Oru::ErrorCode::Interrupted:
      throw Interrupted();
    case Oru::ErrorCode::TextMessage:
      // Thrown as a bare std::string, which a handler for std::exception does not catch.
      throw text();
    case Oru::ErrorCode::EngineException:
      throw Oru::Exception(text());
    case Oru::ErrorCode::StdException:
    case Oru::ErrorCode::OtherFailure:
      throw std::runtime_error(text());
    default:
      throw UnknownHostFailure();
  }
}

void* HostGPGPU::allocate(std::size_t bytes) {
  // Without this test the sum below could wrap round and yield a block far smaller than asked for.
  if (bytes > std::numeric_limits<std::size_t>::max() - Oru::kBlockHeaderSize) {
    throw std::bad_alloc();
  }
  const std::lock_guard lock(memoryLock);
  const Handle handle = outerHost.allocateHandle(bytes + Oru::kBlockHeaderSize);
  checkHostStatus(outerHost, "allocateHandle");

  // Declared after the lock, so on a throw it releases the handle while the lock is still held.
  PendingHandle pending{outerHost, handle};
  auto* block = static_cast<char*>(outerHost.handlePointer(handle));
  checkHostStatus(outerHost, "handlePointer");
  if (block == nullptr) throw std::bad_alloc();
  pending.mapped = true;

  // The handle goes at the front of the block, ahead of the storage handed out, because deallocate
  // receives nothing but the storage pointer.
  std::memcpy(block, &handle, sizeof handle);
  return block + Oru::kBlockHeaderSize;
}

void HostGPGPU::deallocate(void* storage) noexcept {
  // Takes no lock here, since releaseHandle does.
  if (storage != nullptr) releaseHandle(Oru::handleOfPlane(storage));
}

Host::Handle HostGPGPU::allocateHandle(std::size_t bytes) {
  const std::lock_guard lock(memoryLock);
  const Handle handle = outerHost.allocateHandle(bytes);
  checkHostStatus(outerHost, "allocateHandle");
  return handle;
}

void HostGPGPU::releaseHandle(Handle handle) noexcept {
  const std::lock_guard lock(memoryLock);
  outerHost.releaseHandle(handle);
}

void* HostGPGPU::handlePointer(Handle handle) {
  const std::lock_guard lock(memoryLock);
  return outerHost.handlePointer(handle);
}

int HostGPGPU::workerCount() {
  const int count = outerHost.workerCount();
  checkHostStatus(outerHost, "workerCount");
  // A host that answers 0 or -2 counts as one worker, so Bands::perWorker never yields fewer than
  // one band.
  return std::max(count, 1);
}

void HostGPGPU::reservedNotify(void* value) {
  outerHost.reservedNotify(value);
  checkHostStatus(outerHost, "reservedNotify");
}

void HostGPGPU::parallelFor(BandWorker worker, void* params, std::uint64_t count) {
  ParallelForClosure closure{this, worker, params};
  try {
    outerHost.parallelFor(parallelForTrampoline, &closure, count);
  } catch (const Oru::Interrupted&) {
    throw Interrupted();
  }
  checkHostStatus(outerHost, "parallelFor");
}

void HostGPGPU::abortCheck(const Handle* handle) {
  stopOnFailure(outerHost, "abortCheck",
                [&] { outerHost.abortCheck(handle ? *handle : defaultHandle); });
}

void HostGPGPU::reportProgress(const Handle* handle, int step, int total) {
  stopOnFailure(outerHost, "reportProgress",
                [&] { outerHost.reportProgress(handle ? *handle : defaultHandle, step, total); });
}

}  // namespace Plugin
