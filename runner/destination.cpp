#include "runner/destination.h"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "runner/file_descriptor.h"

namespace Runner {
namespace {

namespace fs = std::filesystem;

// As many links in a row as Linux follows.
constexpr int kMostLinks = 40;

// Whether a symbolic link is one of the kernel's links to an open descriptor, as in /dev/fd, whose
// target cannot be reached by its name.
bool isDescriptorLink([[maybe_unused]] const fs::path& link) {
#ifdef __linux__
  struct statfs system {};
  const fs::path folder = link.has_parent_path() ? link.parent_path() : ".";
  return statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// The number of the descriptor of this process that `link` stands for, or -1 for one of another
// process's.
int ownDescriptor(const fs::path& link) {
  std::error_code error;
  if (!fs::equivalent(link.parent_path(), "/proc/self/fd", error)) return -1;
  const std::string name = link.filename().string();
  int number = -1;
  const auto [end, fault] = std::from_chars(name.data(), name.data() + name.size(), number);
  return fault == std::errc() && end == name.data() + name.size() ? number : -1;
}

}  // namespace

Destination destinationOf(const fs::path& path) {
  Destination to{.name = path, .existing = std::nullopt};
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat status {};
    if (lstat(to.name.c_str(), &status) != 0) {
      if (errno != ENOENT) failOnErrno("write", path);
      return to;  // a new file, also at the end of a dangling link
    }
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISREG(status.st_mode)) {
        to.existing = status;
      } else {
        to.way = Destination::Way::Open;  // a pipe or a device
      }
      return to;
    }
    if (isDescriptorLink(to.name)) {
      to.descriptor = ownDescriptor(to.name);
      to.way = to.descriptor >= 0 ? Destination::Way::Descriptor : Destination::Way::Open;
      return to;
    }
    std::error_code error;
    const fs::path target = fs::read_symlink(to.name, error);
    if (error) failOn("write", path, error.message());
    to.name = to.name.parent_path() / target;  // an absolute target replaces the folder
  }
  failOn("write", path, std::strerror(ELOOP));
}

}  // namespace Runner
