#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Oru {

// The nearest int. Radii and thresholds that grow this far are beyond any frame anyway.
constexpr int saturateToInt(std::int64_t value) {
  using Limits = std::numeric_limits<int>;
  return static_cast<int>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

constexpr int saturatingAdd(int a, int b) { return saturateToInt(std::int64_t{a} + b); }

}  // namespace Oru
