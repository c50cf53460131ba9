// PNG files in and out. A failure is a std::runtime_error that says what went wrong.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "runner/frame.h"

namespace Runner {

// A chunk that says how the samples are to be shown (gAMA, cHRM, sRGB, iCCP or cICP), as stored.
struct ColourChunk {
  std::string name;
  std::vector<std::uint8_t> data;

  bool operator==(const ColourChunk&) const = default;
};

struct Picture {
  Frame frame;
  std::vector<std::uint8_t> alpha{};  // empty for an opaque picture
  std::vector<ColourChunk> colour{};  // written back unchanged; none is added
};

// A read or write that a signal cut short while it waited, as on a FIFO. The text says what
// became of the output.
struct Interrupted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Palettes are expanded and every depth becomes 8 bits; samples are otherwise as stored. A picture
// that libpng or the engine would refuse for its size is refused from its header, as too large.
Picture readPng(const std::filesystem::path& path);

std::vector<std::uint8_t> encodePng(const Picture& picture);

// Writes through symbolic links, also dangling ones, and into descriptors, FIFOs and devices. A
// regular file is replaced only by a complete new one, which keeps its owner and mode as far as
// that is permitted.
void writeFile(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path);

inline void writePng(const Picture& picture, const std::filesystem::path& path) {
  writeFile(encodePng(picture), path);
}

// Removes the draft that writeFile is writing, if there is one. Async-signal-safe: it is for a
// handler that ends the program at once.
void removeDraft() noexcept;

}  // namespace Runner
