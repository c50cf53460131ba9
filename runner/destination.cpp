#include "runner/destination.h"

#include <unistd.h>

#ifdef __linux__
#include <linux/kcmp.h>
#include <linux/magic.h>
#include <sys/syscall.h>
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

// Whether a folder is one of the kernel's, as /proc/self/fd.
bool isOnProc([[maybe_unused]] const fs::path& folder) {
#ifdef __linux__
  struct statfs system {};
  return statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// Whether a symbolic link is one of the kernel's, as in /dev/fd or /proc/self/cwd, whose target
// cannot be reached by its name.
bool isKernelLink(const fs::path& link) {
  return isOnProc(link.has_parent_path() ? link.parent_path() : ".");
}

// A number as a name has it, or -1.
int numberIn(const std::string& name) {
  int number = -1;
  const auto [end, fault] = std::from_chars(name.data(), name.data() + name.size(), number);
  return fault == std::errc() && end == name.data() + name.size() ? number : -1;
}

// The task whose descriptors a folder of the kernel's lists, in any spelling: /dev/fd,
// /proc/self/fd, /proc/thread-self/fd, /proc/PID/fd, /proc/PID/task/TID/fd. Or -1.
int tableOwner(const fs::path& folder) {
  std::error_code error;
  const fs::path real =
      fs::canonical(folder.empty() ? "." : folder, error);  // /proc/self: /proc/PID
  if (error || real.filename() != "fd" || !isOnProc(real)) return -1;
  return numberIn(real.parent_path().filename().string());
}

// Whether a task is one of this process's threads, which share its descriptors.
bool isOwnTask(int task) {
  std::error_code error;
  return task == getpid() || fs::exists("/proc/self/task/" + std::to_string(task), error);
}

// This process's descriptor of the open file that another task holds as `theirs`, or -1.
int ownDescriptorOf([[maybe_unused]] int task, [[maybe_unused]] int theirs) {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const int ours = numberIn(entry.path().filename().string());
    if (ours >= 0 && syscall(SYS_kcmp, getpid(), task, KCMP_FILE, ours, theirs) == 0) return ours;
  }
#endif
  return -1;
}

// Where a link of the kernel's leads. Into this process's own descriptor when it names one, or
// the same open file as one; a regular file that another process holds is not truncated.
Destination throughKernelLink(const fs::path& link, const fs::path& shown) {
  Destination to;
  to.way = Destination::Way::Descriptor;
  const int owner = tableOwner(link.parent_path());
  const int theirs = numberIn(link.filename().string());
  if (owner >= 0 && theirs >= 0) {
    to.descriptor = isOwnTask(owner) ? theirs : ownDescriptorOf(owner, theirs);
    if (to.descriptor >= 0) return to;
    struct stat target {};
    if (stat(link.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
      failOn("write", shown,
             "it is another process's open file, which cannot be written as it stands");
    }
  }
  to.way = Destination::Way::Open;  // a pipe or a device, or a link such as /proc/self/cwd
  to.name = link;
  return to;
}

}  // namespace

Destination destinationOf(const fs::path& path) {
  Destination to{.name = path, .existing = std::nullopt};
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat status {};
    if (lstat(to.name.c_str(), &status) != 0) {
      if (errno != ENOENT) failOnErrno("write", path);
      if (tableOwner(to.name.parent_path()) >= 0) failOn("write", path, std::strerror(EBADF));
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
    if (isKernelLink(to.name)) return throughKernelLink(to.name, path);
    std::error_code error;
    const fs::path target = fs::read_symlink(to.name, error);
    if (error) failOn("write", path, error.message());
    to.name = to.name.parent_path() / target;  // an absolute target replaces the folder
  }
  failOn("write", path, std::strerror(ELOOP));
}

}  // namespace Runner
