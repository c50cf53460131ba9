// The host that the calling thread works for. Planes take their storage from it, so they must be
// gone before it is restored.
#pragma once

#include "host/host.h"

namespace Plugin {

// Null outside a call.
Host* currentHost();

// Makes a host current for as long as it lives. Throws std::bad_alloc when the thread has no room
// to hold it.
class HostGuard {
 public:
  explicit HostGuard(Host& host) { setCurrentHost(host); }
  ~HostGuard() { restoreCurrentHost(); }
  HostGuard(const HostGuard&) = delete;
  HostGuard& operator=(const HostGuard&) = delete;

 private:
  void setCurrentHost(Host& host);
  void restoreCurrentHost();

  Host* saved = nullptr;
};

}  // namespace Plugin

namespace Oru {

inline int hostWorkerCount() { return Plugin::currentHost()->workerCount(); }
inline void* hostAllocate(std::size_t bytes) { return Plugin::currentHost()->allocate(bytes); }
inline void hostDeallocate(void* storage) { Plugin::currentHost()->deallocate(storage); }

inline void hostParallelFor(Plugin::BandWorker worker, void* params, std::uint64_t count) {
  Plugin::currentHost()->parallelFor(worker, params, count);
}

// Throws Plugin::Interrupted when the host asks to stop. Never call it inside a band.
inline void hostAbortCheck() { Plugin::currentHost()->abortCheck(nullptr); }

// Reports that a render has reached `step` of its ten, then asks whether to stop.
inline void announceStep(int step) {
  constexpr int kStepCount = 10;
  Plugin::currentHost()->reportProgress(nullptr, step, kStepCount);
  hostAbortCheck();
}

// Calls pass(0) to pass(count - 1), asking after each whether to stop.
template <class Pass>
void runPasses(int count, Pass pass) {
  for (int index = 0; index < count; ++index) {
    pass(index);
    hostAbortCheck();
  }
}

}  // namespace Oru
