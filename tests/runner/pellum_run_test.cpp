#include "runner/png_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "runner/engine.h"
#include "runner/standalone_host.h"
#include "tests/support/frames.h"

namespace Runner {

void PrintTo(const ColourChunk& chunk, std::ostream* out) {
  *out << chunk.name << " of " << chunk.data.size() << " bytes";
}

}  // namespace Runner

namespace Tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own for each test, removed after it.
class Scratch {
 public:
  Scratch() : folder(testing::TempDir() + "pellum-run-" + std::to_string(getpid())) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~Scratch() { fs::remove_all(folder); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string operator/(const std::string& name) const { return (folder / name).string(); }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }

  const fs::path folder;
};

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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

std::uint32_t crcOf(std::string_view bytes) {
  std::uint32_t crc = 0xffffffff;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xedb88320 : 0);
  }
  return ~crc;
}

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(data.size()) + type + data + bigEndian(crcOf(type + data));
}

// A PNG file of 8-bit RGB that ends a few bytes into its pixels.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
  const std::string header =
      bigEndian(width) + bigEndian(height) + std::string("\x08\x02\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", std::string("\x78\x9c\x63\x60\x18\x05", 6)) + chunk("IEND", "");
}

TEST(PellumRun, RefusesFromTheHeaderWhatItCannotTake) {
  const Scratch scratch;
  const std::string path = scratch / "declared.png";
  const std::string tooLarge = "the picture is too large: ";
  const std::string engine = std::to_string(Runner::kMostFramePixels) + " is the engine's limit";
  const std::string libpng = "1000000 is libpng's limit";
  const struct {
    std::uint32_t width, height;
    std::string reason;
  } cases[] = {
      {1'000'000, 250'000, tooLarge + "1000000 x 250000 pixels, and " + engine},
      {46'341, 46'341, tooLarge + "46341 x 46341 pixels, and " + engine},
      {2'000'000, 1, tooLarge + "2000000 pixels wide, and " + libpng},
      {1, 2'000'000, tooLarge + "2000000 pixels high, and " + libpng},
      {64, 64, "the PNG file is truncated or damaged"},
  };
  for (const auto& test : cases) {
    writeText(path, pngDeclaring(test.width, test.height));
    const auto start = std::chrono::steady_clock::now();
    try {
      Runner::readPng(path);
      ADD_FAILURE() << test.width << " x " << test.height << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "cannot read " + path + ": " + test.reason);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << test.width << " x " << test.height;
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

// pellum-run in the background, with its errors in a file.
class Background {
 public:
  Background(const std::vector<std::string>& arguments, const std::string& errors) {
    std::vector<char*> argv{const_cast<char*>(ORU_RUN)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int failed = posix_spawn(&pid, ORU_RUN, &actions, nullptr, argv.data(), environ);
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
    std::ifstream table("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(table, line);) {
      if (line.starts_with("SigCgt:")) {
        status.catchesInterrupts = (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
      }
    }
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

  // Polls until `ready(status())`, for at most a minute.
  template <class Ready>
  bool waitUntil(Ready ready) const {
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
  pid_t pid = 0;
};

constexpr int kStoppedStatus = 128 + SIGINT;

// Ctrl-C while it waits on a FIFO that nobody opens, and a second one while the engine is in a pass
// that takes seconds.
TEST(PellumRun, CtrlCEndsItAndLeavesItsOutputAsItWas) {
  if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  const std::string card = ORU_TEST_DATA "/card-rgb.png";
  const std::string big = scratch / "big.png";
  Runner::writePng({patchyFrame(1500, 1000, 3)}, big);
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);

  const auto waiting = [](const Background::Status& status) {
    return status.catchesInterrupts && status.state == 'S';
  };
  const auto rendering = [](const Background::Status& status) {
    return status.catchesInterrupts && status.seconds >= 0.3;  // past reading the picture
  };
  const std::string out = scratch / "out.png";
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    bool (*ready)(const Background::Status&);
    int interrupts;
  } cases[] = {
      {"reading a FIFO", {"--workers=1", scratch / "fifo", out}, waiting, 1},
      {"writing a FIFO", {"--workers=1", card, scratch / "fifo"}, waiting, 1},
      {"a busy engine",
       {"--workers=1", "--float", "--radius=1000", "--smooth-radius=1000", big, out},
       rendering,
       2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeText(out, "precious");
    Background run(test.arguments, scratch / "errors.txt");
    ASSERT_TRUE(run.waitUntil(test.ready));
    for (int i = 0; i < test.interrupts; ++i, std::this_thread::sleep_for(20ms)) run.interrupt();
    EXPECT_EQ(run.exitStatusWithin(1s), kStoppedStatus);
    EXPECT_EQ(contentsOf(out), "precious");
    EXPECT_EQ(scratch.names(),
              (std::vector<std::string>{"big.png", "errors.txt", "fifo", "out.png"}));
    EXPECT_TRUE(contentsOf(scratch / "errors.txt").starts_with("pellum-run: stopped"));
  }
}

}  // namespace
}  // namespace Tests
