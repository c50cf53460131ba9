/*
 * Converts frames between bytes and floats plane by plane, with one template that keeps the size
 * and the number of planes.
 */
#include "runner/frame.h"

#include <algorithm>

namespace Runner {
namespace {

template <class To, class From, class Convert>
BasicFrame<To> convertFrame(const BasicFrame<From>& frame, Convert convert) {
  BasicFrame<To> converted{frame.width, frame.height, {}};
  for (const auto& plane : frame.planes) {
    std::ranges::transform(plane, converted.planes.emplace_back(plane.size()).begin(), convert);
  }
  return converted;
}

}  // namespace

FloatFrame toFloat(const Frame& frame) {
  return convertFrame<float>(frame, [](float level) { return level / 255; });
}

Frame toBytes(const FloatFrame& frame) {
  return convertFrame<std::uint8_t>(frame, [](float sample) {
    // NaN fails the comparison and becomes 0, as negatives do. Adding 0.5 rounds: 0.5 gives 128,
    // and 1 or more gives 255.5, cut to 255.
    return static_cast<std::uint8_t>(sample > 0 ? std::min(sample, 1.0f) * 255 + 0.5f : 0);
  });
}

}  // namespace Runner
