#include "runner/interrupts.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace Runner {
namespace {

// What the handler reads. It runs on the thread that installed it, between any two of its steps,
// so what it reads is changed while InterruptsHeld or is atomic.
std::atomic<const char*> programName;
std::atomic<StandaloneHost*> stoppable;
std::atomic<int> interrupts;
std::array<char, PATH_MAX> draftPath{};
std::atomic<bool> hasDraft = false;

void writeError(const char* text) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// The one entry point of the program that a signal takes: only async-signal-safe calls.
void onInterrupt(int /*signal*/) {
  if (interrupts++ == 0) {
    stoppable.load()->requestStop();
    return;
  }
  if (hasDraft) unlink(draftPath.data());
  writeError(programName);
  writeError(": stopped\n");
  _exit(kStoppedStatus);
}

}  // namespace

StopOnInterrupt::StopOnInterrupt(const char* name, StandaloneHost& host) {
  programName = name;
  stoppable = &host;
  interrupts = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // not SA_RESTART, so that a blocked open, read or write fails with EINTR
  sigaction(SIGINT, &action, &former);
}

StopOnInterrupt::~StopOnInterrupt() { sigaction(SIGINT, &former, nullptr); }

void StopOnInterrupt::throwIfStopped(const char* outcome) const {
  if (stopRequested()) throw Interrupted(outcome);
}

bool stopRequested() noexcept { return interrupts > 0; }

void setDraftToRemove(std::string_view path) noexcept {
  hasDraft = !path.empty() && path.size() < draftPath.size();
  if (hasDraft) draftPath[path.copy(draftPath.data(), path.size())] = '\0';
}

}  // namespace Runner
