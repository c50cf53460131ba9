// Replacing a file so that a crash, a power loss or a Ctrl-C leaves either the old file or the
// complete new one.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace Runner {

// Puts `bytes` in the place of `name`, the regular file `existing`, or where no file is yet. A
// draft beside it, private until it is complete, is synced, renamed over `name`, and the folder
// synced. The new file keeps the old one's owner and mode as far as that is permitted; a file
// where none was gets the mode that the umask leaves. A failure is "cannot write SHOWN: ..."; a
// Ctrl-C, Interrupted. Either leaves no draft, and `name` as it was. Only a failure to sync the
// folder comes after the rename: "SHOWN was written, but its folder could not be synced: ...".
void replaceFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& name,
                 const std::optional<struct stat>& existing, const std::filesystem::path& shown);

}  // namespace Runner
