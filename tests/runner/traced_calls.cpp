// Linked into a copy of pellum-run whose calls of fsync, fchmod and rename come here first (the
// linker's --wrap). With ORU_TRACE=FILE each call adds a line to FILE, naming files by their last
// component:
//   fchmod NAME MODE-BEFORE MODE-AFTER SIZE-IN-BYTES
//   fsync NAME
//   rename FROM TO
// With ORU_HOLD_SYNC set, a sync of a regular file adds "holding" and then waits for signals for
// ever, so that a test can interrupt the program while its draft exists. With ORU_FAIL_SYNC set, it
// fails with EIO, and so does the sync of a folder with ORU_FAIL_FOLDER_SYNC.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// NOLINTBEGIN(bugprone-reserved-identifier): the names that the linker gives
extern "C" {
int __real_fsync(int descriptor);
int __real_fchmod(int descriptor, mode_t mode);
int __real_rename(const char* from, const char* to);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

std::string lastPart(const std::string& path) { return std::filesystem::path(path).filename(); }

std::string nameOf(int descriptor) {
  std::array<char, PATH_MAX> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t size = readlink(link.c_str(), target.data(), target.size() - 1);
  return size < 0 ? "?" : lastPart(std::string(target.data(), size));
}

struct stat statusOf(int descriptor) {
  struct stat status {};
  fstat(descriptor, &status);
  return status;
}

mode_t modeOf(int descriptor) { return statusOf(descriptor).st_mode; }

void trace(const std::string& line) {
  const char* file = std::getenv("ORU_TRACE");
  if (file == nullptr) return;
  const int log = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t written = write(log, text.data(), text.size());
  close(log);
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

int __wrap_fsync(int descriptor) {
  trace("fsync " + nameOf(descriptor));
  if (std::getenv("ORU_HOLD_SYNC") != nullptr && S_ISREG(modeOf(descriptor))) {
    trace("holding");
    for (;;) pause();
  }
  const char* failing = S_ISREG(modeOf(descriptor)) ? "ORU_FAIL_SYNC" : "ORU_FAIL_FOLDER_SYNC";
  if (std::getenv(failing) != nullptr) {
    errno = EIO;
    return -1;
  }
  return __real_fsync(descriptor);
}

int __wrap_fchmod(int descriptor, mode_t mode) {
  trace("fchmod " + nameOf(descriptor) + " " + octal(modeOf(descriptor)) + " " + octal(mode) + " " +
        std::to_string(statusOf(descriptor).st_size));
  return __real_fchmod(descriptor, mode);
}

int __wrap_rename(const char* from, const char* to) {
  trace("rename " + lastPart(from) + " " + lastPart(to));
  return __real_rename(from, to);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
