// What the command-line programs share.
#pragma once

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "runner/png_file.h"
#include "runner/standalone_host.h"

namespace Runner {

inline constexpr int kStoppedStatus = 128 + SIGINT;

// While it lives, Ctrl-C asks the host to stop, and cuts short a wait to read or write, as on a
// FIFO, which then throws Interrupted. A second Ctrl-C ends the program at once with
// kStoppedStatus, and leaves no draft behind.
class StopOnInterrupt {
 public:
  StopOnInterrupt(const char* programName, StandaloneHost& host) {
    name = programName;
    stoppable = &host;
    interrupts = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // not SA_RESTART, so that a blocked open or read fails with EINTR
    sigaction(SIGINT, &action, &former);
  }
  ~StopOnInterrupt() { sigaction(SIGINT, &former, nullptr); }
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // Throws Interrupted, saying what became of the output, once a stop has been asked for.
  void throwIfStopped(const char* outcome = "stopped; nothing was written") const {
    if (interrupts > 0) throw Interrupted(outcome);
  }

 private:
  static void onInterrupt(int /*signal*/) {
    if (interrupts++ == 0) {
      stoppable.load()->requestStop();
      return;
    }
    removeDraft();
    constexpr char kStopped[] = ": stopped\n";
    [[maybe_unused]] const ssize_t named = write(STDERR_FILENO, name.load(), std::strlen(name));
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, kStopped, sizeof kStopped - 1);
    _exit(kStoppedStatus);
  }

  static inline std::atomic<const char*> name;
  static inline std::atomic<StandaloneHost*> stoppable;
  static inline std::atomic<int> interrupts;
  struct sigaction former {};
};

inline void addWorkersOption(CLI::App& app, int& workers) {
  workers = StandaloneHost::defaultWorkerCount();
  app.add_option("--workers", workers, "Threads to work on")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
}

// The whole of a program's main: describe(app) adds the options, and run() returns the exit status
// once they are parsed. A failure is one line.
template <class Describe, class Run>
int runProgram(const char* name, int argc, char** argv, Describe describe, Run run) noexcept {
  const auto complain = [name](const char* text, int status) {
    std::fprintf(stderr, "%s: %s\n", name, text);
    return status;
  };
  try {
    CLI::App app("", name);
    describe(app);
    try {
      app.parse(argc, argv);
    } catch (const CLI::Success& help) {
      return app.exit(help);
    }
    return run();
  } catch (const CLI::ParseError& error) {
    return complain(error.what(), 2);
  } catch (const Interrupted& stop) {
    return complain(stop.what(), kStoppedStatus);
  } catch (const std::bad_alloc&) {
    return complain("out of memory", 1);
  } catch (const std::exception& error) {
    return complain(error.what(), 1);
  }
}

}  // namespace Runner
