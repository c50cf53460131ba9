// PNG files in and out. A failure is a std::runtime_error whose text names the file.
#pragma once

#include <filesystem>

#include "runner/frame.h"

namespace Runner {

struct Picture {
  Frame frame;
  std::vector<std::uint8_t> alpha{};  // empty for an opaque picture
};

// Palettes are expanded and every depth becomes 8 bits; samples are otherwise as stored.
Picture readPng(const std::filesystem::path& path);

// An existing file is replaced only by a complete new one.
void writePng(const Picture& picture, const std::filesystem::path& path);

}  // namespace Runner
