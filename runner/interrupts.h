// Ctrl-C and the other signals that end a run. The first Ctrl-C asks the work to stop. A second
// one, or a SIGTERM, SIGHUP or SIGQUIT, removes the draft, if there is one, and ends the program at
// once with 128 + the signal. A signal that was ignored when the program started stays ignored.
#pragma once

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "runner/signals_blocked.h"
#include "runner/standalone_host.h"

namespace Runner {

inline constexpr int kStoppedStatus = 128 + SIGINT;

// Work that a Ctrl-C stopped, a wait to read or write among it. It says what became of the output:
// the files that were written before it, and the one that it cut short, if any.
struct Interrupted : std::runtime_error {
  explicit Interrupted(const std::vector<std::filesystem::path>& written = {},
                       const std::filesystem::path& cutShort = {});

  std::filesystem::path inPart;  // empty when nothing was written in part
};

// Takes the signals that end a run from now until the program ends, so also while it says why it
// ended. Call it once, first thing, before any thread starts. A write that fails because a file
// grew too large fails as any other, with EFBIG: SIGXFSZ is ignored.
void endRunsOnSignals(const char* programName);

// While it lives, Ctrl-C also asks the host to stop, and does at once if one has come already.
// Ctrl-C cuts short a wait to read or write on the main thread, as on a FIFO; the thread pool's
// threads block it.
class StopOnInterrupt {
 public:
  explicit StopOnInterrupt(StandaloneHost& host);
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // Throws Interrupted, with nothing written, once a stop has been asked for.
  void throwIfStopped() const;
};

// Whether a Ctrl-C has come since the signals were taken.
bool stopRequested() noexcept;

// The signals whose handler ends the run.
sigset_t endingSignals() noexcept;

// While it lives, the signals that end a run wait on this thread, and come when it goes.
class InterruptsHeld : SignalsBlocked {
 public:
  InterruptsHeld() noexcept : SignalsBlocked(endingSignals()) {}
};

// Names the file that ending the run removes, or none when empty: the draft, which must not outlive
// the program. Call it while InterruptsHeld, with a path shorter than PATH_MAX.
void setDraftToRemove(std::string_view path) noexcept;

}  // namespace Runner
