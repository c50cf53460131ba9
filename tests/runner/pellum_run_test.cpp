#include "runner/png_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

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

// How a program is started in the background.
struct Launch {
  const char* program = ORU_RUN;
  std::vector<std::string> environment{};  // NAME=VALUE, added to the test's own
  int output = -1;                         // its standard output, if not the test's
};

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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (launch.output >= 0) posix_spawn_file_actions_adddup2(&actions, launch.output, 1);
    const int failed =
        posix_spawn(&pid, launch.program, &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::system_error(failed, std::generic_category());
  }
  ~Background() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Whether it has its Ctrl-C handler, whether it is (S)leeping, (R)unning or a (Z)ombie, and the
  // CPU time that it has taken.
  struct Status {
    bool catchesInterrupts = false;
    char state = '?';
    double seconds = 0;
  };
  Status status() const {
    Status status;
    status.catchesInterrupts = signalMask(std::to_string(pid), "SigCgt:") & interruptBit;
    std::istringstream stat(contentsOf("/proc/" + std::to_string(pid) + "/stat"));
    stat.ignore(1024, ')');  // past the program's name
    std::string skip;
    long userTicks = 0;
    long systemTicks = 0;
    stat >> status.state;
    for (int field = 4; field < 14; ++field) stat >> skip;
    stat >> userTicks >> systemTicks;
    status.seconds = static_cast<double>(userTicks + systemTicks) / sysconf(_SC_CLK_TCK);
    return status;
  }

  // For each of its threads, the main one first, whether it blocks Ctrl-C.
  std::vector<bool> threadsBlockingInterrupts() const {
    std::vector<bool> blocking;
    const std::string self = std::to_string(pid);
    blocking.push_back(signalMask(self, "SigBlk:") & interruptBit);
    for (const auto& task : fs::directory_iterator("/proc/" + self + "/task")) {
      const std::string thread = task.path().filename();
      if (thread != self) {
        blocking.push_back(
            signalMask(std::string(self).append("/task/").append(thread), "SigBlk:") &
            interruptBit);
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

  void interrupt() const { kill(pid, SIGINT); }

  // Its exit status, or -1 while it still runs after `limit`.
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
  static constexpr std::uint64_t interruptBit = std::uint64_t{1} << (SIGINT - 1);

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

// Blocked in a call, as a wait on a FIFO, with its Ctrl-C handler in place.
bool waitsWithItsHandler(const Background::Status& status) {
  return status.catchesInterrupts && status.state == 'S';
}

// A FIFO's reader that takes the first bytes written and then stops reading.
class StalledReader {
 public:
  explicit StalledReader(const std::string& fifo)
      : descriptor(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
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

// Ctrl-C while it waits on a FIFO, while it writes to one that has stopped reading, while the
// engine is in a pass that takes seconds, and a second one while its draft exists.
TEST(PellumRun, CtrlCEndsItAndLeavesItsOutputAsItWas) {
  if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "needs /proc";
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

  const auto waiting = waitsWithItsHandler;
  const auto rendering = [](const Background::Status& status) {
    return status.catchesInterrupts && status.seconds >= 0.3;  // past reading the picture
  };
  const auto stalledWriting = [&](const Background::Status& status) {
    return stalled.hasTaken(1000) && waiting(status);
  };
  const auto syncingTheDraft = [&](const Background::Status& status) {
    return waiting(status) && contentsOf(trace).ends_with("holding\n");
  };
  const Launch holdingTheSync{ORU_RUN_TRACED, {"ORU_TRACE=" + trace, "ORU_HOLD_SYNC=1"}};
  const std::string out = scratch / "out.png";
  const std::string stopped = "pellum-run: stopped; ";
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    std::function<bool(const Background::Status&)> ready;
    int interrupts;
    std::string said;
    Launch launch{};
  } cases[] = {
      {"reading a FIFO", {"--workers=1", fifo, out}, waiting, 1, stopped + "nothing was written"},
      {"waiting for a FIFO's reader",
       {"--workers=1", card, unread},
       waiting,
       1,
       stopped + "nothing was written"},
      {"a busy engine",
       {"--workers=1", "--float", "--radius=1000", "--smooth-radius=1000", big, out},
       rendering,
       2,
       "pellum-run: stopped"},
      {"writing a stalled FIFO",
       {"--workers=1", "--strength=0", big, fifo},
       stalledWriting,
       1,
       stopped + fifo + " was written in part"},
      {"syncing the draft",
       {"--workers=1", card, out},
       syncingTheDraft,
       2,
       "pellum-run: stopped",
       holdingTheSync},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeText(out, "precious");
    Background run(test.arguments, scratch / "errors.txt", test.launch);
    ASSERT_TRUE(run.waitUntil(test.ready));
    for (int i = 0; i < test.interrupts; ++i, std::this_thread::sleep_for(20ms)) run.interrupt();
    EXPECT_EQ(run.exitStatusWithin(1s), kStoppedStatus);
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
  if (!fs::exists("/proc/self/task")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Background run({"--workers=4", fifo, scratch / "out.png"}, scratch / "errors.txt");
  ASSERT_TRUE(run.waitUntil(waitsWithItsHandler));
  const std::vector<bool> blocking = run.threadsBlockingInterrupts();
  ASSERT_GE(blocking.size(), 4U);  // a sanitizer may have a thread of its own
  EXPECT_FALSE(blocking[0]);
  EXPECT_EQ(std::count(blocking.begin(), blocking.end(), true), blocking.size() - 1);
  run.interrupt();
  EXPECT_EQ(run.exitStatusWithin(1s), kStoppedStatus);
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
    ASSERT_EQ(run.exitStatusWithin(10s), 0);
    const std::string mode = existing ? "640" : usual;
    const std::string traced = contentsOf(trace);
    const std::string draft = traced.substr(7, traced.find(' ', 7) - 7);  // after "fchmod "
    EXPECT_TRUE(draft.starts_with(".pellum-") && draft.size() == 14) << draft;
    std::string expected;
    expected.append("fchmod ").append(draft).append(" 600 ").append(mode).append("\n");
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
  EXPECT_EQ(run.exitStatusWithin(10s), 1);
  EXPECT_EQ(contentsOf(scratch / "errors.txt"),
            "pellum-run: cannot write " + out + ": Input/output error\n");
  EXPECT_EQ(contentsOf(out), "precious");
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"errors.txt", "out.png"}));
#endif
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
  Background({card, scratch / "expected.png"}, scratch / "errors.txt").exitStatusWithin(10s);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  std::string received;
  {
    Background run({card, "/dev/stdout"}, scratch / "errors.txt", {.output = ends[1]});
    close(ends[1]);
    std::array<char, 4096> bytes;
    for (ssize_t got; (got = read(ends[0], bytes.data(), bytes.size())) > 0;) {
      received.append(bytes.data(), got);
    }
    EXPECT_EQ(run.exitStatusWithin(10s), 0) << contentsOf(scratch / "errors.txt");
  }
  close(ends[0]);
  EXPECT_EQ(received, contentsOf(scratch / "expected.png"));
}

}  // namespace
}  // namespace Tests
