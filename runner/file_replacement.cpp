#include "runner/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "runner/file_descriptor.h"
#include "runner/interrupts.h"

namespace Runner {
namespace {

namespace fs = std::filesystem;

// A new file beside the one that it is to replace, with a name that nothing else has, and mode
// 0600. It is removed unless it has replaced that one, and so is the only file that this run may
// remove.
class Draft {
 public:
  Draft(const fs::path& target, const fs::path& shown)
      : path((target.parent_path() / ".pellum-XXXXXX").native()), file(create(path, shown)) {}
  ~Draft() {
    const InterruptsHeld held;
    if (!placed) unlink(path.c_str());
    setDraftToRemove({});
  }
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;

  int descriptor() const { return file.get(); }

  // Sets errno when it fails.
  bool close() { return file.close(); }
  bool replace(const fs::path& target) {
    const InterruptsHeld held;
    placed = std::rename(path.c_str(), target.c_str()) == 0;
    if (placed) setDraftToRemove({});
    return placed;
  }

 private:
  // Makes the file that `name`, ending in XXXXXX, names once that is replaced.
  static int create(std::string& name, const fs::path& shown) {
    if (name.size() >= PATH_MAX) failOn("write", shown, std::strerror(ENAMETOOLONG));
    const InterruptsHeld held;  // so that a second Ctrl-C finds it named, or not made
    const int made = mkostemp(name.data(), O_CLOEXEC);
    if (made < 0) failOnErrno("write", shown);
    setDraftToRemove(name);
    return made;
  }

  std::string path;
  Descriptor file;
  bool placed = false;
};

// The mode of a file that open() makes with 0666.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The folder that holds `file`, open so that it can be synced.
int openFolder(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : ".";
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void replaceFile(std::span<const std::uint8_t> bytes, const fs::path& name,
                 const std::optional<struct stat>& existing, const fs::path& shown) {
  const auto check = [&shown](bool ok) {
    if (!ok) failOnErrno("write", shown);
  };
  if (existing) check(access(name.c_str(), W_OK) == 0);
  // Opened first: a folder that cannot be synced, as one that its user may not read, is refused
  // before anything in it has changed.
  const Descriptor folder(openFolder(name));
  check(folder.isOpen());
  Draft draft(name, shown);
  if (existing) {
    // As far as that is permitted: a user who may not give the file away may still keep its group.
    if (fchown(draft.descriptor(), existing->st_uid, existing->st_gid) != 0) {
      [[maybe_unused]] const int groupKept = fchown(draft.descriptor(), -1, existing->st_gid);
    }
  }
  if (writeAll(draft.descriptor(), bytes) < bytes.size()) {
    if (errno == EINTR) throw Interrupted();
    check(false);
  }
  // Opened up only now that it is complete and has its owner. Where modes cannot be set, the file
  // stays private.
  [[maybe_unused]] const int modeSet =
      fchmod(draft.descriptor(), existing ? existing->st_mode & 07777 : newFileMode());
  check(fsync(draft.descriptor()) == 0 && draft.close());
  check(draft.replace(name));
  // The rename is made lasting. A file system that cannot sync a folder says EINVAL, and has
  // nothing to sync.
  if (fsync(folder.get()) != 0 && errno != EINVAL) {
    throw std::runtime_error(shown.string() + " was written, but its folder could not be synced: " +
                             std::strerror(errno));
  }
}

}  // namespace Runner
