#pragma once

#include <mutex>

#include "host/host.h"
#include "oru_pellum/oru_pellum.h"

namespace Plugin {

// Takes the host's status message and throws what its status code stands for: nothing for None,
// UnknownHostFailure for a code that the engine does not know. `service` is the call whose status
// it is, named in the message when the host gives none.
void checkHostStatus(Oru::OuterHost& host, const char* service);

// The adapter: forwards each service to an OuterHost and turns its status into exceptions.
class HostGPGPU final : public Host {
 public:
  explicit HostGPGPU(Oru::OuterHost& outer) : outerHost(outer) {}

  int reservedQuery() override { return 0; }
  void* allocate(std::size_t bytes) override;
  void deallocate(void* storage) noexcept override;
  Handle allocateHandle(std::size_t bytes) override;
  void releaseHandle(Handle handle) noexcept override;
  void* handlePointer(Handle handle) override;
  int workerCount() override;
  void reservedNotify(void* value) override;
  void parallelFor(BandWorker worker, void* params, std::uint64_t count) override;
  void abortCheck(const Handle* handle) override;
  void reportProgress(const Handle* handle, int step, int total) override;

 private:
  Oru::OuterHost& outerHost;
  Handle defaultHandle = nullptr;
  // Bands share the host's one status pair, so a memory call and its status read are one step.
  std::mutex memoryLock;
};

}  // namespace Plugin
