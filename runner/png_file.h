// PNG files in and out. A failure is a std::runtime_error that says what went wrong.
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

std::vector<std::uint8_t> encodePng(const Picture& picture);

// An existing file is replaced only by a complete new one.
void writeFile(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path);

inline void writePng(const Picture& picture, const std::filesystem::path& path) {
  writeFile(encodePng(picture), path);
}

}  // namespace Runner
