#include "runner/png_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "examples/looks.h"
#include "runner/engine.h"
#include "runner/standalone_host.h"
#include "tests/support/frames.h"
#include "tests/support/scratch.h"

namespace Runner {

void PrintTo(const ColourChunk& chunk, std::ostream* out) {
  *out << chunk.name << " of " << chunk.data.size() << " bytes";
}

}  // namespace Runner

namespace Tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PellumRun, KeepsGreyAndAlphaAndReplacesItsOutput) {
  const Scratch scratch;
  const std::string path = scratch / "picture.png";
  const std::string command = "'" ORU_RUN "' --strength 2 --smooth-radius 4 " + path + " " + path;
  Runner::StandaloneHost host(1);
  for (const int planes : {1, 3}) {
    const Runner::Picture picture{patchyFrame(31, 17, planes), patchyFrame(31, 17, 1, 9).planes[0]};
    Runner::writePng(picture, path);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Runner::Picture result = Runner::readPng(path);
    EXPECT_EQ(result.frame, Runner::Engine(ORU_LIBRARY).smooth(picture.frame, {2, 3, 4}, host));
    EXPECT_EQ(result.alpha, picture.alpha);
  }
}

TEST(PellumRun, KeepsTheColourChunksAndAddsNone) {
  using Chunks = std::vector<Runner::ColourChunk>;
  EXPECT_EQ(Runner::readPng(ORU_TEST_DATA "/card-rgb.png").colour, (Chunks{{"sRGB", {0}}}));

  const Scratch scratch;
  const std::string in = scratch / "in.png";
  const std::string out = scratch / "out.png";
  const Chunks gamma18{{"gAMA", {0x00, 0x00, 0xd9, 0x04}},  // 1 / 1.8, in units of 1e-5
                       {"cICP", {1, 13, 0, 1}}};
  for (const Chunks& colour : {Chunks{}, gamma18}) {
    Runner::writePng({patchyFrame(31, 17, 3), {}, colour}, in);
    const std::string command =
        std::string("'" ORU_RUN "' --strength 0 ").append(in).append(" ").append(out);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Runner::readPng(out).colour, colour);
  }
}

// How a program is started in the background. Its signals are at their defaults, as a shell
// leaves them for a job in the foreground, unless they are to be ignored.
struct Launch {
  const char* program = ORU_RUN;
  std::vector<std::string> environment{};  // NAME=VALUE, added to the test's own
  int output = -1;                         // its standard output, if not the test's
  int errors = -1;                         // its standard error, if not the file of errors
  std::vector<int> ignored{};              // signals that it starts with ignored, as under nohup
  rlim_t fileSizeLimit = RLIM_INFINITY;    // in bytes, as `ulimit -f` sets it in blocks
  bool asUser = false;                     // without root's way past permissions
};

// Whether a program can be started without root's way past permissions: as any user but root, or
// as root with the right to give up capabilities.
bool canStartAsUser() {
  if (geteuid() != 0) return true;
  std::ifstream table("/proc/self/status");
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with("CapEff:")) {
      return (std::stoull(line.substr(7), nullptr, 16) >> CAP_SETPCAP & 1) != 0;
    }
  }
  return false;
}

// A program in the background, with its errors in a file.
class Background {
 public:
  Background(const std::vector<std::string>& arguments, const std::string& errors,
             const Launch& launch = {}) {
    std::vector<char*> argv{const_cast<char*>(launch.program)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      environment.push_back(*variable);
    }
    for (const std::string& variable : launch.environment) {
      environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);
    pid = fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category());
    if (pid == 0) {  // only calls that are safe between fork and exec
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
        std::signal(signal, SIG_DFL);
      for (const int signal : launch.ignored) std::signal(signal, SIG_IGN);
      const int errorsTo = launch.errors >= 0
                               ? launch.errors
                               : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errorsTo, STDERR_FILENO);
      if (launch.output >= 0) dup2(launch.output, STDOUT_FILENO);
      const rlimit size{launch.fileSizeLimit, launch.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &size);
      if (launch.asUser && geteuid() == 0) {
        // Dropped from the bounding set, they are not given back when the program starts.
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
          if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(126);
        }
      }
      execve(launch.program, argv.data(), environment.data());
      _exit(127);
    }
  }
  ~Background() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Whether it has its Ctrl-C handler, whether it is (S)leeping, (R)unning or a (Z)ombie, the CPU
  // time that it has taken, the call that its main thread is blocked in, if any, with the first
  // argument, and the signals that wait for it.
  struct Status {
    bool catchesInterrupts = false;
    char state = '?';
    double seconds = 0;
    long call = -1;
    long firstArgument = -1;
    std::uint64_t pending = 0;

    bool isBlockedIn(long number) const { return state == 'S' && call == number; }
  };
  Status status() const {
    Status status;
    const std::string self = std::to_string(pid);
    status.catchesInterrupts = signalMask(self, "SigCgt:") & bitOf(SIGINT);
    status.pending = signalMask(self, "SigPnd:") | signalMask(self, "ShdPnd:");
    std::istringstream stat(contentsOf("/proc/" + self + "/stat"));
    stat.ignore(1024, ')');  // past the program's name
    std::string skip;
    long userTicks = 0;
    long systemTicks = 0;
    stat >> status.state;
    for (int field = 4; field < 14; ++field) stat >> skip;
    stat >> userTicks >> systemTicks;
    status.seconds = static_cast<double>(userTicks + systemTicks) / sysconf(_SC_CLK_TCK);
    // "NUMBER FIRST ..." while in a call; "running" or "-1 ..." while not.
    std::istringstream call(contentsOf("/proc/" + self + "/syscall"));
    std::string number;
    std::string first;
    if (call >> number >> first && std::isdigit(number[0])) {
      status.call = std::stol(number);
      status.firstArgument = std::stol(first, nullptr, 16);
    }
    return status;
  }

  // For each of its threads, the main one first, whether it blocks Ctrl-C.
  std::vector<bool> threadsBlockingInterrupts() const {
    std::vector<bool> blocking;
    const std::string self = std::to_string(pid);
    blocking.push_back(signalMask(self, "SigBlk:") & bitOf(SIGINT));
    for (const auto& task : fs::directory_iterator("/proc/" + self + "/task")) {
      const std::string thread = task.path().filename();
      if (thread != self) {
        blocking.push_back(
            signalMask(std::string(self).append("/task/").append(thread), "SigBlk:") &
            bitOf(SIGINT));
      }
    }
    return blocking;
  }

  // Polls until `ready(status())`, for at most a minute.
  bool waitUntil(const std::function<bool(const Status&)>& ready) const {
    for (int poll = 0; poll < 6000; ++poll, std::this_thread::sleep_for(10ms)) {
      const Status now = status();
      if (now.state == 'Z') return false;
      if (ready(now)) return true;
    }
    return false;
  }

  // Sends `signal` and waits until it has been taken, or the program has ended.
  void send(int signal) const {
    kill(pid, signal);
    waitUntil([&](const Status& now) { return (now.pending & bitOf(signal)) == 0; });
  }

  // Its exit status, or 1000 + the signal that ended it, or -1 while it still runs after `limit`.
  int exitStatusWithin(std::chrono::milliseconds limit) {
    for (auto waited = 0ms; waited <= limit; waited += 5ms, std::this_thread::sleep_for(5ms)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
    }
    return -1;
  }

 private:
  static constexpr std::uint64_t bitOf(int signal) { return std::uint64_t{1} << (signal - 1); }

  // A line of /proc/TASK/status that holds a set of signals.
  static std::uint64_t signalMask(const std::string& task, const std::string& field) {
    std::ifstream table("/proc/" + task + "/status");
    for (std::string line; std::getline(table, line);) {
      if (line.starts_with(field)) return std::stoull(line.substr(field.size()), nullptr, 16);
    }
    return 0;
  }

  pid_t pid = 0;
};

constexpr int kStoppedStatus = 128 + SIGINT;

// Long enough for a program that ends at once to end on the busiest machine; one that does not
// end would run for ever.
constexpr auto kEnds = 60s;

// Blocked in opening a file, as a FIFO, with its Ctrl-C handler in place.
bool waitsToOpen(const Background::Status& status) {
  return status.catchesInterrupts && status.isBlockedIn(SYS_openat);
}

// A FIFO's reader that takes the first bytes written and then stops reading. Its FIFO holds
// `capacity` bytes.
class StalledReader {
 public:
  explicit StalledReader(const std::string& fifo, int capacity = 0)
      : descriptor(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (capacity > 0) fcntl(descriptor, F_SETPIPE_SZ, capacity);
  }
  ~StalledReader() { close(descriptor); }
  StalledReader(const StalledReader&) = delete;
  StalledReader& operator=(const StalledReader&) = delete;

  // Reads what has come of the first `count` bytes, and says whether all of them have.
  bool hasTaken(std::size_t count) {
    std::array<char, 4096> bytes;
    while (taken < count) {
      const ssize_t got = read(descriptor, bytes.data(), std::min(bytes.size(), count - taken));
      if (got <= 0) return false;
      taken += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int descriptor;
  std::size_t taken = 0;
};

// What comes from a descriptor until its end.
std::string readToEnd(int descriptor) {
  std::string bytes;
  std::array<char, 4096> part;
  for (ssize_t got; (got = read(descriptor, part.data(), part.size())) > 0;) {
    bytes.append(part.data(), got);
  }
  return bytes;
}

// All that a FIFO's writer writes, from one that is waiting to open it.
std::string readAllOf(const std::string& fifo) {
  const int descriptor = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  fcntl(descriptor, F_SETFL, 0);  // the writer is there: wait for its bytes
  std::string bytes = readToEnd(descriptor);
  close(descriptor);
  return bytes;
}

// Ctrl-C while it waits on a FIFO, while it writes to one that has stopped reading, while the
// engine is in a pass that takes seconds, and a second one, or another signal that ends a run,
// while its draft exists.
TEST(PellumRun, CtrlCEndsItAndLeavesItsOutputAsItWas) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "needs /proc";
#ifndef ORU_RUN_TRACED
  GTEST_SKIP() << "needs the traced program";
#else
  const Scratch scratch;
  const std::string card = ORU_TEST_DATA "/card-rgb.png";
  const std::string big = scratch / "big.png";
  const std::string fifo = scratch / "fifo";
  const std::string trace = scratch / "trace.txt";
  Runner::writePng({patchyFrame(1500, 1000, 3)}, big);
  ASSERT_GT(fs::file_size(big), 1'000'000U);  // more than a pipe holds
  const std::string unread = scratch / "unread";
  for (const std::string& name : {fifo, unread}) ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  StalledReader stalled(fifo);

  const auto rendering = [](const Background::Status& status) {
    return status.catchesInterrupts && status.seconds >= 0.3;  // past reading the picture
  };
  const auto stalledWriting = [&](const Background::Status& status) {
    return stalled.hasTaken(1000) && status.isBlockedIn(SYS_write);
  };
  const auto syncingTheDraft = [&](const Background::Status& status) {
    return status.catchesInterrupts && status.state == 'S' &&
           contentsOf(trace).ends_with("holding\n");
  };
  const Launch holdingTheSync{ORU_RUN_TRACED, {"ORU_TRACE=" + trace, "ORU_HOLD_SYNC=1"}};
  const std::string out = scratch / "out.png";
  const std::string stopped = "pellum-run: stopped; ";
  const std::vector<std::string> draftSynced{"--workers=1", card, out};
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    std::function<bool(const Background::Status&)> ready;
    std::vector<int> signals;
    std::string said;
    Launch launch{};
  } cases[] = {
      {"reading a FIFO",
       {"--workers=1", fifo, out},
       waitsToOpen,
       {SIGINT},
       stopped + "nothing was written"},
      {"waiting for a FIFO's reader",
       {"--workers=1", card, unread},
       waitsToOpen,
       {SIGINT},
       stopped + "nothing was written"},
      {"a busy engine",
       {"--workers=1", "--float", "--radius=1000", "--smooth-radius=1000", big, out},
       rendering,
       {SIGINT, SIGINT},
       "pellum-run: stopped"},
      {"writing a stalled FIFO",
       {"--workers=1", "--strength=0", big, fifo},
       stalledWriting,
       {SIGINT},
       stopped + fifo + " was written in part"},
      {"syncing the draft",
       draftSynced,
       syncingTheDraft,
       {SIGINT, SIGINT},
       "pellum-run: stopped\n",
       holdingTheSync},
      {"a SIGTERM while syncing the draft",
       draftSynced,
       syncingTheDraft,
       {SIGTERM},
       "pellum-run: stopped by SIGTERM\n",
       holdingTheSync},
      {"a SIGHUP while syncing the draft",
       draftSynced,
       syncingTheDraft,
       {SIGHUP},
       "pellum-run: stopped by SIGHUP\n",
       holdingTheSync},
      {"a SIGQUIT while syncing the draft",
       draftSynced,
       syncingTheDraft,
       {SIGQUIT},
       "pellum-run: stopped by SIGQUIT\n",
       holdingTheSync},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeText(out, "precious");
    Background run(test.arguments, scratch / "errors.txt", test.launch);
    ASSERT_TRUE(run.waitUntil(test.ready));
    for (const int signal : test.signals) run.send(signal);
    EXPECT_EQ(run.exitStatusWithin(kEnds), 128 + test.signals.back());
    EXPECT_EQ(contentsOf(out), "precious");
    fs::remove(trace);
    EXPECT_EQ(scratch.names(),
              (std::vector<std::string>{"big.png", "errors.txt", "fifo", "out.png", "unread"}));
    EXPECT_TRUE(contentsOf(scratch / "errors.txt").starts_with(test.said))
        << contentsOf(scratch / "errors.txt");
  }
#endif
}

// Ctrl-C goes to the thread that takes it, however many threads there are.
TEST(PellumRun, TakesCtrlCOnItsMainThreadAlone) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Background run({"--workers=4", fifo, scratch / "out.png"}, scratch / "errors.txt");
  ASSERT_TRUE(run.waitUntil(waitsToOpen));
  const std::vector<bool> blocking = run.threadsBlockingInterrupts();
  ASSERT_GE(blocking.size(), 4U);  // a sanitizer may have a thread of its own
  EXPECT_FALSE(blocking[0]);
  EXPECT_EQ(std::count(blocking.begin(), blocking.end(), true), blocking.size() - 1);
  run.send(SIGINT);
  EXPECT_EQ(run.exitStatusWithin(kEnds), kStoppedStatus);
}

// A second Ctrl-C while it says why the first one stopped it still ends it with kStoppedStatus:
// here its standard error is a full pipe, so that it is held in saying so.
TEST(PellumRun, KeepsItsCtrlCHandlingToItsLastWord) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const std::string unread = scratch / "unread";
  ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
  int errors[2];
  ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
  fcntl(errors[1], F_SETPIPE_SZ, 4096);
  fcntl(errors[1], F_SETFL, O_NONBLOCK);
  const std::string filling(4096, 'x');
  std::size_t filled = 0;
  for (ssize_t put; (put = write(errors[1], filling.data(), filling.size())) > 0;) filled += put;
  fcntl(errors[1], F_SETFL, 0);
  {
    Background run({"--workers=1", ORU_TEST_DATA "/card-rgb.png", unread}, "",
                   {.errors = errors[1]});
    close(errors[1]);
    ASSERT_TRUE(run.waitUntil(waitsToOpen));
    run.send(SIGINT);
    ASSERT_TRUE(run.waitUntil([](const Background::Status& status) {
      return status.isBlockedIn(SYS_write) && status.firstArgument == STDERR_FILENO;
    }));
    run.send(SIGINT);
    const std::string said = readToEnd(errors[0]);
    EXPECT_EQ(run.exitStatusWithin(kEnds), kStoppedStatus);
    EXPECT_EQ(said.substr(filled), "pellum-run: stopped\n");
  }
  close(errors[0]);
}

// A signal that is ignored when it starts, as under nohup or in a script's background job, stays
// ignored: the run goes on and writes its output.
TEST(PellumRun, LeavesAnIgnoredSignalIgnored) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const std::string card = ORU_TEST_DATA "/card-rgb.png";
  const std::string unread = scratch / "unread";
  ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
  ASSERT_EQ(
      Background({card, scratch / "expected.png"}, scratch / "errors.txt").exitStatusWithin(kEnds),
      0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    Background run({card, unread}, scratch / "errors.txt", {.ignored = {signal}});
    ASSERT_TRUE(run.waitUntil(
        [](const Background::Status& status) { return status.isBlockedIn(SYS_openat); }));
    run.send(signal);  // an ignored signal is dropped as it is sent
    EXPECT_EQ(readAllOf(unread), contentsOf(scratch / "expected.png"));
    EXPECT_EQ(run.exitStatusWithin(kEnds), 0) << contentsOf(scratch / "errors.txt");
  }
}

// The draft is private until it is complete, synced, and only then renamed over OUT, whose folder
// is then synced.
TEST(PellumRun, SyncsAPrivateDraftBeforeItReplacesTheOutput) {
#ifndef ORU_RUN_TRACED
  GTEST_SKIP() << "needs the traced program";
#else
  const Scratch scratch;
  const std::string out = scratch / "out.png";
  const std::string trace = scratch / "trace.txt";
  const mode_t mask = umask(0);
  umask(mask);
  char usual[8];
  std::snprintf(usual, sizeof usual, "%o", 0666 & ~mask);
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    fs::remove(out);
    if (existing) {
      writeText(out, "precious");
      chmod(out.c_str(), 0640);
    }
    Background run({ORU_TEST_DATA "/card-rgb.png", out}, scratch / "errors.txt",
                   {ORU_RUN_TRACED, {"ORU_TRACE=" + trace}});
    ASSERT_EQ(run.exitStatusWithin(kEnds), 0);
    const std::string mode = existing ? "640" : usual;
    const std::string traced = contentsOf(trace);
    const std::string draft = traced.substr(7, traced.find(' ', 7) - 7);  // after "fchmod "
    EXPECT_TRUE(draft.starts_with(".pellum-") && draft.size() == 14) << draft;
    // Its final mode comes once it holds the whole picture.
    std::string expected;
    expected.append("fchmod ").append(draft).append(" 600 ").append(mode).append(" ");
    expected.append(std::to_string(fs::file_size(out))).append("\n");
    expected.append("fsync ").append(draft).append("\n");
    expected.append("rename ").append(draft).append(" out.png\n");
    expected.append("fsync ").append(scratch.folder.filename().string()).append("\n");
    EXPECT_EQ(traced, expected);
    fs::remove(trace);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"errors.txt", "out.png"}));
  }
#endif
}

// A draft that cannot be made lasting does not replace OUT, and is removed.
TEST(PellumRun, AFailedSyncLeavesTheOutputAndNoDraft) {
#ifndef ORU_RUN_TRACED
  GTEST_SKIP() << "needs the traced program";
#else
  const Scratch scratch;
  const std::string out = scratch / "out.png";
  writeText(out, "precious");
  Background run({ORU_TEST_DATA "/card-rgb.png", out}, scratch / "errors.txt",
                 {ORU_RUN_TRACED, {"ORU_FAIL_SYNC=1"}});
  EXPECT_EQ(run.exitStatusWithin(kEnds), 1);
  EXPECT_EQ(contentsOf(scratch / "errors.txt"),
            "pellum-run: cannot write " + out + ": Input/output error\n");
  EXPECT_EQ(contentsOf(out), "precious");
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"errors.txt", "out.png"}));
#endif
}

// What it says matches what became of OUT: a folder that cannot be synced, one that its user may
// write but not read, is refused before OUT is replaced; a folder whose sync fails after the
// rename is named, and OUT said to be written.
TEST(PellumRun, SaysWhatBecameOfTheOutputWhenItsFolderCannotBeSynced) {
  const Scratch scratch;
  const std::string card = ORU_TEST_DATA "/card-rgb.png";
  ASSERT_EQ(
      Background({card, scratch / "expected.png"}, scratch / "errors.txt").exitStatusWithin(kEnds),
      0);
  const std::string picture = contentsOf(scratch / "expected.png");
  const std::string box = scratch / "box";
  const std::string out = box + "/out.png";
  fs::create_directory(box);
  if (canStartAsUser()) {
    writeText(out, "precious");
    chmod(box.c_str(), 0333);
    Background run({card, out}, scratch / "errors.txt", {.asUser = true});
    EXPECT_EQ(run.exitStatusWithin(kEnds), 1);
    chmod(box.c_str(), 0755);
    EXPECT_EQ(contentsOf(scratch / "errors.txt"),
              "pellum-run: cannot write " + out + ": Permission denied\n");
    EXPECT_EQ(contentsOf(out), "precious");
  }
#ifdef ORU_RUN_TRACED
  writeText(out, "precious");
  Background run({card, out}, scratch / "errors.txt", {ORU_RUN_TRACED, {"ORU_FAIL_FOLDER_SYNC=1"}});
  EXPECT_EQ(run.exitStatusWithin(kEnds), 1);
  EXPECT_EQ(contentsOf(scratch / "errors.txt"),
            "pellum-run: " + out +
                " was written, but its folder could not be synced: Input/output error\n");
  EXPECT_EQ(contentsOf(out), picture);
#endif
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"box", "errors.txt", "expected.png"}));
  for (const auto& entry : fs::directory_iterator(box))
    EXPECT_EQ(entry.path().filename(), "out.png");
}

// A write that the file-size limit cuts short fails as any other, rather than end the run with
// SIGXFSZ and leave the draft.
TEST(PellumRun, FailsCleanlyAtTheFileSizeLimit) {
  const Scratch scratch;
  const std::string big = scratch / "big.png";
  const std::string out = scratch / "out.png";
  Runner::writePng({patchyFrame(600, 400, 3)}, big);
  ASSERT_GT(fs::file_size(big), 200'000U);
  writeText(out, "precious");
  Background run({"--strength=0", big, out}, scratch / "errors.txt", {.fileSizeLimit = 100'000});
  EXPECT_EQ(run.exitStatusWithin(kEnds), 1);
  EXPECT_EQ(contentsOf(scratch / "errors.txt"),
            "pellum-run: cannot write " + out + ": File too large\n");
  EXPECT_EQ(contentsOf(out), "precious");
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"big.png", "errors.txt", "out.png"}));
}

// A Ctrl-C while a look is written: what it says, and what it lists on standard output, are the
// looks that were written.
TEST(PellumGallery, SaysWhichLooksItWroteWhenStopped) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const fs::path folder = scratch / "looks";
  const auto fileOf = [&](int look) {
    return (folder / (std::string(Examples::looks()[look].name) + ".png")).string();
  };
  const std::string stopped = "pellum-gallery: stopped; ";
  const std::string twoWritten = stopped + fileOf(0) + " and " + fileOf(1) + " were written";
  const struct {
    int fifoLook;
    bool stalls;  // whether its reader takes the first bytes and no more
    std::string said;
  } cases[] = {
      {0, false, stopped + "nothing was written\n"},
      {2, false, twoWritten + "\n"},
      {2, true, twoWritten + ", and " + fileOf(2) + " in part\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.said);
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string fifo = fileOf(test.fifoLook);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::optional<StalledReader> reader;
    if (test.stalls) reader.emplace(fifo, 4096);
    const int listed =
        open((scratch / "listed.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string card = ORU_TEST_DATA "/card-rgb.png";
    Background run({"--workers=1", "--input", card, "--output", folder.string()},
                   scratch / "errors.txt", {.program = ORU_GALLERY, .output = listed});
    close(listed);
    ASSERT_TRUE(run.waitUntil([&](const Background::Status& status) {
      return test.stalls ? reader->hasTaken(1000) && status.isBlockedIn(SYS_write)
                         : waitsToOpen(status);
    }));
    run.send(SIGINT);
    EXPECT_EQ(run.exitStatusWithin(kEnds), kStoppedStatus);
    EXPECT_EQ(contentsOf(scratch / "errors.txt"), test.said);
    std::string list;
    for (int look = 0; look < test.fifoLook; ++look) list += fileOf(look) + "\n";
    EXPECT_EQ(contentsOf(scratch / "listed.txt"), list);
  }
}

// A file that this run did not make is left alone, even where it has a draft's name.
TEST(PellumRun, LeavesAStaleDraftAlone) {
  const Scratch scratch;
  const std::string out = scratch / "out.png";
  const pid_t child = fork();
  if (child == 0) {  // the name that the draft of this process once had
    writeText(scratch / (".pellum-" + std::to_string(getpid()) + ".tmp"), "stale");
    execl(ORU_RUN, ORU_RUN, ORU_TEST_DATA "/card-rgb.png", out.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  const std::string stale = ".pellum-" + std::to_string(child) + ".tmp";
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{stale, "out.png"}));
  EXPECT_EQ(contentsOf(scratch / stale), "stale");
  EXPECT_EQ(Runner::readPng(out).frame.width, 123U);
}

// A socket as standard output is written into, as a pipe is; it cannot be opened again.
TEST(PellumRun, WritesIntoItsStandardOutput) {
  const Scratch scratch;
  const std::string card = ORU_TEST_DATA "/card-rgb.png";
  Background({card, scratch / "expected.png"}, scratch / "errors.txt").exitStatusWithin(kEnds);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  std::string received;
  {
    Background run({card, "/dev/stdout"}, scratch / "errors.txt", {.output = ends[1]});
    close(ends[1]);
    received = readToEnd(ends[0]);
    EXPECT_EQ(run.exitStatusWithin(kEnds), 0) << contentsOf(scratch / "errors.txt");
  }
  close(ends[0]);
  EXPECT_EQ(received, contentsOf(scratch / "expected.png"));
}

}  // namespace
}  // namespace Tests
