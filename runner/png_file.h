// PNG files in and out. A failure is a std::runtime_error that names the file and says what went
// wrong; a Ctrl-C while waiting for one, Interrupted.
#pragma once

#include <filesystem>

#include "runner/interrupts.h"
#include "runner/png_codec.h"

namespace Runner {

Picture readPng(const std::filesystem::path& path);

// Writes where writeOutput does.
void writePng(const Picture& picture, const std::filesystem::path& path);

}  // namespace Runner
