#include "runner/interrupts.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>

namespace Runner {
namespace {

// The signals that end a run, each with the words that say so; Ctrl-C's are for the second one.
struct Ending {
  int signal;
  const char* said;
};
constexpr std::array<Ending, 4> kEndings{{{SIGINT, ": stopped\n"},
                                          {SIGTERM, ": stopped by SIGTERM\n"},
                                          {SIGHUP, ": stopped by SIGHUP\n"},
                                          {SIGQUIT, ": stopped by SIGQUIT\n"}}};

// What the handler reads. It runs on the main thread, between any two of its steps, so what it
// reads is changed while InterruptsHeld or is atomic.
std::atomic<const char*> programName = "";
std::atomic<StandaloneHost*> stoppable;
std::atomic<int> interrupts;
std::array<char, PATH_MAX> draftPath{};
std::atomic<bool> hasDraft = false;

void writeError(const char* text) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// The one entry point of the program that a signal takes: only async-signal-safe calls.
void onSignal(int signal) {
  if (signal == SIGINT && interrupts++ == 0) {
    if (StandaloneHost* host = stoppable) host->requestStop();
    return;
  }
  if (hasDraft) unlink(draftPath.data());
  writeError(programName);
  for (const Ending& ending : kEndings) {
    if (ending.signal == signal) writeError(ending.said);
  }
  _exit(128 + signal);
}

std::string outcome(const std::vector<std::filesystem::path>& written,
                    const std::filesystem::path& cutShort) {
  std::string said = "stopped; ";
  if (written.empty() && cutShort.empty()) return said + "nothing was written";
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) said += i + 1 == written.size() ? " and " : ", ";
    said += written[i].string();
  }
  if (!written.empty()) said += written.size() == 1 ? " was written" : " were written";
  if (cutShort.empty()) return said;
  return said + (written.empty() ? "" : ", and ") + cutShort.string() +
         (written.empty() ? " was written in part" : " in part");
}

}  // namespace

Interrupted::Interrupted(const std::vector<std::filesystem::path>& written,
                         const std::filesystem::path& cutShort)
    : std::runtime_error(outcome(written, cutShort)), inPart(cutShort) {}

void endRunsOnSignals(const char* name) {
  programName = name;
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = endingSignals();  // so that one handler runs at a time
  action.sa_flags = 0;  // not SA_RESTART, so that a blocked open, read or write fails with EINTR
  for (const Ending& ending : kEndings) {
    struct sigaction former {};
    sigaction(ending.signal, nullptr, &former);
    if (former.sa_handler != SIG_IGN) sigaction(ending.signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

StopOnInterrupt::StopOnInterrupt(StandaloneHost& host) {
  stoppable = &host;
  if (stopRequested()) host.requestStop();
}

StopOnInterrupt::~StopOnInterrupt() { stoppable = nullptr; }

void StopOnInterrupt::throwIfStopped() const {
  if (stopRequested()) throw Interrupted();
}

bool stopRequested() noexcept { return interrupts > 0; }

sigset_t endingSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const Ending& ending : kEndings) sigaddset(&set, ending.signal);
  return set;
}

void setDraftToRemove(std::string_view path) noexcept {
  hasDraft = !path.empty() && path.size() < draftPath.size();
  if (hasDraft) draftPath[path.copy(draftPath.data(), path.size())] = '\0';
}

}  // namespace Runner
