/*
 * Resolves output paths with Runner::destinationOf and checks whether each leads to a file to
 * replace, a name to open, a descriptor this process already holds, or a refusal by exception. The
 * folder of links, the child process, the second thread and the held descriptor are set up first,
 * because the expected results are built from their ids. They have to stay alive until both tables
 * have been run. The folder's names and the file's text are then compared with what they were
 * before, to show that resolving a path changes nothing.
 */
#include "runner/destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <future>
#include <system_error>
#include <thread>

#include "tests/support/scratch.h"

namespace Tests {
namespace {

namespace fs = std::filesystem;
using Way = Runner::Destination::Way;

// A process that holds, besides its standard descriptors, a file of its own, a device, and the
// same open file as `shared` of this one.
struct AnotherProcess {
  static constexpr int kOwnFile = 5;
  static constexpr int kDevice = 6;
  static constexpr int kShared = 7;

  // The file actions run in the child in the order added, so `shared` must be neither 5 nor 6,
  // which the two opens would already have replaced there.
  AnotherProcess(const std::string& file, int shared) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, kOwnFile, file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, kDevice, "/dev/null", O_WRONLY, 0);
    // The duplicate shares the open file of `shared` but not its close-on-exec flag, so 7 outlives
    // the exec even though `held` is opened with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, shared, kShared);
    std::array<char*, 3> argv{const_cast<char*>("sleep"), const_cast<char*>("1000"), nullptr};
    // Once it returns, the program has started with these descriptors.
    const int failed = posix_spawnp(&pid, "sleep", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (failed != 0) throw std::system_error(failed, std::generic_category());
  }
  ~AnotherProcess() {
    // The sleep outlasts the test, so it is killed here, and the wait then reaps it so that no
    // zombie stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // A copy would kill and reap the same pid a second time.
  AnotherProcess(const AnotherProcess&) = delete;
  AnotherProcess& operator=(const AnotherProcess&) = delete;

  pid_t pid = 0;
};

TEST(Destination, FollowsLinksToWhatIsWrittenAndWritesNothing) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  writeText(scratch / "file.png", "precious");
  fs::create_symlink("file.png", scratch / "link.png");
  fs::create_symlink("link.png", scratch / "chain.png");
  // The folder "linked" does not exist, yet the link's target is still the expected name, with
  // nothing existing there.
  fs::create_symlink("linked/target.png", scratch / "dangling.png");
  fs::create_symlink(scratch / "file.png", scratch / "absolute.png");
  fs::create_symlink("/dev/stdout", scratch / "to-stdout");
  fs::create_symlink("loop", scratch / "loop");
  // Nobody holds the other end, so opening it for writing in the ordinary way would block the
  // test.
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  const int held = open((scratch / "file.png").c_str(), O_RDONLY | O_CLOEXEC);
  const std::string heldLink = "/dev/fd/" + std::to_string(held);
  const std::string self = std::to_string(getpid());
  const AnotherProcess other(scratch / "file.png", held);
  const std::string others = "/proc/" + std::to_string(other.pid);
  std::promise<pid_t> threadId;
  std::promise<void> done;
  const std::jthread thread([&] {
    // A thread other than the main one has an id that differs from getpid(), which gives the /proc
    // spellings below a distinct number to resolve.
    threadId.set_value(gettid());
    done.get_future().wait();
  });
  const std::string ownThread = std::to_string(threadId.get_future().get());
  // Taken once the set-up is complete, so any later difference comes from the calls under test.
  const std::vector<std::string> before = scratch.names();

  const struct {
    std::string path;
    Way way;
    std::string name;  // for Replace and Open
    // True only where a regular file is already there: the FIFO and /dev/null exist too, but are
    // opened rather than replaced.
    bool existing;
    int descriptor;
  } cases[] = {
      {scratch / "file.png", Way::Replace, scratch / "file.png", true, -1},
      {scratch / "new.png", Way::Replace, scratch / "new.png", false, -1},
      {scratch / "chain.png", Way::Replace, scratch / "file.png", true, -1},
      {scratch / "absolute.png", Way::Replace, scratch / "file.png", true, -1},
      {scratch / "dangling.png", Way::Replace, scratch / "linked/target.png", false, -1},
      {scratch / "nowhere/new.png", Way::Replace, scratch / "nowhere/new.png", false, -1},
      {scratch / "fifo", Way::Open, scratch / "fifo", false, -1},
      {"/dev/null", Way::Open, "/dev/null", false, -1},
      {"/dev/stdout", Way::Descriptor, "", false, 1},
      {"/proc/self/fd/2", Way::Descriptor, "", false, 2},
      {scratch / "to-stdout", Way::Descriptor, "", false, 1},
      {heldLink, Way::Descriptor, "", false, held},
      // This process's descriptors in every spelling.
      {"/proc/thread-self/fd/1", Way::Descriptor, "", false, 1},
      {"/proc/" + self + "/fd/2", Way::Descriptor, "", false, 2},
      {"/proc/" + self + "/task/" + ownThread + "/fd/2", Way::Descriptor, "", false, 2},
      {"/proc/" + ownThread + "/fd/2", Way::Descriptor, "", false, 2},
      // Another process's: the same open file as one of this one's, and a device of its own.
      {others + "/fd/" + std::to_string(AnotherProcess::kShared), Way::Descriptor, "", false, held},
      {others + "/task/" + std::to_string(other.pid) + "/fd/" +
           std::to_string(AnotherProcess::kShared),
       Way::Descriptor, "", false, held},
      {others + "/fd/" + std::to_string(AnotherProcess::kDevice), Way::Open,
       others + "/fd/" + std::to_string(AnotherProcess::kDevice), false, -1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const Runner::Destination to = Runner::destinationOf(test.path);
    EXPECT_EQ(to.way, test.way);
    // A descriptor has no name to compare. Other names are normalised first, so a leftover "./" or
    // doubled slash does not count as a difference.
    if (test.way != Way::Descriptor) {
      EXPECT_EQ(fs::path(to.name).lexically_normal(), test.name);
    }
    EXPECT_EQ(to.existing.has_value(), test.existing);
    EXPECT_EQ(to.descriptor, test.descriptor);
  }
  // This is file.png, as `held` is, but opened separately by the child. Descriptor 7 therefore
  // resolves to `held`, while 5 matches nothing in this process and is refused.
  const std::string othersFile = others + "/fd/" + std::to_string(AnotherProcess::kOwnFile);
  const struct {
    std::string path, said;
  } refusals[] = {
      {scratch / "loop", "Too many levels of symbolic links"},
      {"/dev/fd/999", "Bad file descriptor"},
      {"/proc/thread-self/fd/999", "Bad file descriptor"},
      // Opening it would truncate it.
      {othersFile, "it is another process's open file, which cannot be written as it stands"},
  };
  for (const auto& refusal : refusals) {
    try {
      Runner::destinationOf(refusal.path);
      // Without this, a path that was wrongly accepted would pass unnoticed.
      ADD_FAILURE() << refusal.path << " was taken";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "cannot write " + refusal.path + ": " + refusal.said);
    }
  }
  // The jthread joins when it is destroyed, so it has to be released before the test returns.
  done.set_value();
  close(held);
  EXPECT_EQ(scratch.names(), before);
  EXPECT_EQ(contentsOf(scratch / "file.png"), "precious");
}

}  // namespace
}  // namespace Tests
