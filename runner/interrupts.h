// Ctrl-C: the first asks the work to stop, the second ends the program at once.
#pragma once

#include <csignal>
#include <stdexcept>
#include <string_view>

#include "runner/signals_blocked.h"
#include "runner/standalone_host.h"

namespace Runner {

inline constexpr int kStoppedStatus = 128 + SIGINT;
inline constexpr const char* kNothingWritten = "stopped; nothing was written";

// Work that a Ctrl-C stopped, a wait to read or write among it. The text says what became of the
// output.
struct Interrupted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// While it lives, Ctrl-C asks the host to stop and cuts short a wait to read or write on this
// thread, as on a FIFO. A second Ctrl-C removes the draft, if there is one, and ends the program
// at once with kStoppedStatus. The signal is taken on this thread alone: the thread pool's threads
// block it.
class StopOnInterrupt {
 public:
  StopOnInterrupt(const char* programName, StandaloneHost& host);
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // Throws Interrupted, saying what became of the output, once a stop has been asked for.
  void throwIfStopped(const char* outcome = kNothingWritten) const;

 private:
  struct sigaction former {};
};

// Whether a Ctrl-C has come since the handler was installed.
bool stopRequested() noexcept;

// While it lives, a Ctrl-C on this thread waits, and comes when it goes.
class InterruptsHeld : SignalsBlocked {
 public:
  InterruptsHeld() noexcept : SignalsBlocked(only(SIGINT)) {}
};

// Names the file that a second Ctrl-C removes, or none when empty: the draft, which must not
// outlive the program. Call it while InterruptsHeld, with a path shorter than PATH_MAX.
void setDraftToRemove(std::string_view path) noexcept;

}  // namespace Runner
