// PNG pictures in memory and their bytes. libpng's failures stay inside: what leaves is a
// PngError, std::bad_alloc, or what the byte source threw.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// What is wrong with a file: "not a PNG file", "the PNG file is truncated or damaged", or "the
// picture is too large: ...".
struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fills `size` bytes at `data` with the next bytes of the file and returns how many it gave,
// fewer at the end of the file or when it could not read.
using ByteSource = std::function<std::size_t(std::uint8_t* data, std::size_t size)>;

// Palettes are expanded and every depth becomes 8 bits; samples are otherwise as stored. A picture
// that libpng or the engine would refuse for its size is refused from its header, before anything
// is allocated for its pixels.
Picture decodePng(const ByteSource& source);

// A failure of libpng's is a std::runtime_error.
std::vector<std::uint8_t> encodePng(const Picture& picture);

}  // namespace Runner
