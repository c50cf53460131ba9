// Where the bytes for a path go. Finding that out writes nothing.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace Runner {

struct Destination {
  enum class Way {
    Replace,     // a regular file, or none yet: a complete new file takes its place
    Open,        // a FIFO or a device: what holds it reads what is written
    Descriptor,  // one of this process's open descriptors, as /dev/stdout: written as it is
  };
  Way way = Way::Replace;
  std::filesystem::path name;           // with the symbolic links followed; for Replace and Open
  std::optional<struct stat> existing;  // the file that Replace replaces, if there is one
  int descriptor = -1;                  // for Descriptor
};

// Follows symbolic links, dangling ones too, as far as Linux does. A failure is "cannot write
// PATH: ...".
Destination destinationOf(const std::filesystem::path& path);

}  // namespace Runner
