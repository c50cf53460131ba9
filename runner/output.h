// Writing a program's output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace Runner {

// Writes through symbolic links, also dangling ones, into FIFOs and devices, and into this
// process's descriptors (/dev/stdout, /dev/fd/N) at their offsets. A regular file is replaced only
// by a complete new one. A failure is "cannot write PATH: ..."; a Ctrl-C, Interrupted, saying
// whether PATH was written in part.
void writeOutput(std::span<const std::uint8_t> bytes, const std::filesystem::path& path);

}  // namespace Runner
