#include "runner/destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch.h"

namespace Tests {
namespace {

namespace fs = std::filesystem;
using Way = Runner::Destination::Way;

TEST(Destination, FollowsLinksToWhatIsWrittenAndWritesNothing) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc";
  const Scratch scratch;
  writeText(scratch / "file.png", "precious");
  fs::create_symlink("file.png", scratch / "link.png");
  fs::create_symlink("link.png", scratch / "chain.png");
  fs::create_symlink("linked/target.png", scratch / "dangling.png");
  fs::create_symlink(scratch / "file.png", scratch / "absolute.png");
  fs::create_symlink("/dev/stdout", scratch / "to-stdout");
  fs::create_symlink("loop", scratch / "loop");
  ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
  const int held = open((scratch / "file.png").c_str(), O_RDONLY | O_CLOEXEC);
  const std::string heldLink = "/dev/fd/" + std::to_string(held);
  const std::string parentsLink = "/proc/" + std::to_string(getppid()) + "/fd/2";
  const std::vector<std::string> before = scratch.names();

  const struct {
    std::string path;
    Way way;
    std::string name;  // for Replace and Open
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
      {parentsLink, Way::Open, parentsLink, false, -1},  // another process's
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const Runner::Destination to = Runner::destinationOf(test.path);
    EXPECT_EQ(to.way, test.way);
    if (test.way != Way::Descriptor) {
      EXPECT_EQ(fs::path(to.name).lexically_normal(), test.name);
    }
    EXPECT_EQ(to.existing.has_value(), test.existing);
    EXPECT_EQ(to.descriptor, test.descriptor);
  }
  try {
    Runner::destinationOf(scratch / "loop");
    ADD_FAILURE() << "a loop of links was followed";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(),
              "cannot write " + scratch / "loop" + ": Too many levels of symbolic links");
  }
  close(held);
  EXPECT_EQ(scratch.names(), before);
  EXPECT_EQ(contentsOf(scratch / "file.png"), "precious");
}

}  // namespace
}  // namespace Tests
