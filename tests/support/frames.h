#pragma once

#include <algorithm>
#include <random>
#include <span>

#include "runner/frame.h"

namespace Tests {

// Noisy patches of level: flat areas, edges, ties and both ends of the scale. The same on every
// platform.
inline Runner::Frame patchyFrame(int width, int height, int planeCount, unsigned seed = 1) {
  std::minstd_rand random(seed);
  Runner::Frame frame{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  for (int c = 0; c < planeCount; ++c) {
    auto& plane = frame.planes.emplace_back();
    for (int i = 0; i < width * height; ++i) {
      const int patch = (i % width / 7 + i / width / 5 * 3 + static_cast<int>(seed)) % 9;
      const int level = patch * 36 - 5 - c * patch * 7 + static_cast<int>(random() % 19);
      plane.push_back(random() % 16 == 0 ? random() % 256 : std::clamp(level, 0, 255));
    }
  }
  return frame;
}

inline Runner::Frame flatFrame(std::uint32_t width, std::uint32_t height, std::size_t planeCount,
                               std::uint8_t level) {
  return {
      width, height, {planeCount, std::vector<std::uint8_t>(std::size_t{width} * height, level)}};
}

// A part of a frame, and how it lies in the frame.
struct Region {
  int top, left, height, width;

  // With `margin` more on each side, as far as the frame goes.
  template <class Sized>
  Region widened(int margin, const Sized& frame) const {
    const int bottom = std::min<int>(top + height + margin, frame.height);
    const int right = std::min<int>(left + width + margin, frame.width);
    const int newTop = std::max(top - margin, 0);
    const int newLeft = std::max(left - margin, 0);
    return {newTop, newLeft, bottom - newTop, right - newLeft};
  }
  // The same part, as it lies in `outer`.
  Region within(const Region& outer) const {
    return {top - outer.top, left - outer.left, height, width};
  }

  template <class Sample>
  Runner::BasicFrame<Sample> of(const Runner::BasicFrame<Sample>& frame) const {
    Runner::BasicFrame<Sample> part{
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    for (const auto& plane : frame.planes) {
      auto& cut = part.planes.emplace_back();
      for (int y = top; y < top + height; ++y) {
        const auto row = plane.begin() + std::ptrdiff_t{y} * frame.width + left;
        cut.insert(cut.end(), row, row + width);
      }
    }
    return part;
  }
};

// FNV-1a.
inline std::uint32_t digestOf(std::span<const std::byte> bytes, std::uint32_t digest = 0x811c9dc5) {
  for (const std::byte byte : bytes)
    digest = (digest ^ std::to_integer<std::uint32_t>(byte)) * 0x01000193;
  return digest;
}

template <class Sample>
std::uint32_t digestOf(const Runner::BasicFrame<Sample>& frame) {
  std::uint32_t digest = digestOf({});
  for (const auto& plane : frame.planes) digest = digestOf(std::as_bytes(std::span(plane)), digest);
  return digest;
}

}  // namespace Tests
