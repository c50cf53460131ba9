#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "oru_pellum/oru_pellum.h"

namespace Runner {

// The most pixels that the engine takes in a frame: it works in float planes, each of which must
// have fewer than 2^31 samples and a size in bytes that a size_t can hold.
inline constexpr std::uint64_t kMostFramePixels = std::min<std::uint64_t>(
    std::numeric_limits<int>::max(), std::numeric_limits<std::size_t>::max() / sizeof(float));

// A frame on the host's side: one grey plane or three colour planes, of bytes or of floats in 0..1.
template <class Sample>
struct BasicFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::vector<Sample>> planes;

  bool operator==(const BasicFrame&) const = default;

  // The engine only reads an input's planes.
  Oru::HostImage describe() const {
    Oru::HostImage image{};
    const auto plane = [&](int c) { return const_cast<Sample*>(planes[c].data()); };
    if (planes.size() == 1) {
      image.grayPlane = plane(0);
    } else {
      image.plane0 = plane(0);
      image.plane1 = plane(1);
      image.plane2 = plane(2);
    }
    image.width = width;
    image.height = height;
    image.floatSamples = std::is_same_v<Sample, float>;
    return image;
  }

  // Copies a render's planes and gives them back to the host.
  static BasicFrame take(const Oru::HostImage& image, Oru::OuterHost& host) {
    BasicFrame frame{image.width, image.height, {}};
    for (const void* plane : {image.plane0, image.plane1, image.plane2, image.grayPlane}) {
      if (plane == nullptr) continue;
      const auto* samples = static_cast<const Sample*>(plane);
      frame.planes.emplace_back(samples, samples + std::size_t{image.width} * image.height);
      host.releaseHandle(Oru::handleOfPlane(plane));
    }
    return frame;
  }
};

using Frame = BasicFrame<std::uint8_t>;
using FloatFrame = BasicFrame<float>;

FloatFrame toFloat(const Frame& frame);
Frame toBytes(const FloatFrame& frame);

}  // namespace Runner
