#pragma once

#include "image/plane.h"

namespace Oru {

// The engine's only noise: a position always gives the same byte.
std::uint8_t positionHash(std::uint32_t position);

Plane brightnessOffset(const Plane& plane, float offset);

// Where a plane lies in the grain pattern. The arithmetic on these wraps.
struct GrainPlace {
  std::uint32_t seed;
  std::uint32_t originY;
  std::uint32_t originX;
  std::uint32_t stride;  // between rows of subpixels
};

// Dithers at twice the resolution, where a subpixel survives the more often the brighter it is, and
// scales back.
Plane grainStipple(const Plane& plane, GrainPlace place);

}  // namespace Oru
