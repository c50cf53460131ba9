// Vector kernels for small windows that the plane does not cut. Each lane is one pixel, and each
// sample of the window, a tap, is one load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Oru {

inline constexpr int kMaxTaps = 255;   // a byte counts them
inline constexpr int kMinTapRun = 64;  // the widest vector

// `length` pixels of one row, at least kMinTapRun. The other pointers that a kernel takes also
// point at the first of them.
struct TapRun {
  const std::uint8_t* data;
  std::span<const std::ptrdiff_t> taps;  // offsets from a pixel; an odd number of them
  int length;
};

void tapMedian(const TapRun& run, std::uint8_t* out);

// The sums of the distances from `centre`.
void tapDistanceSums(const TapRun& run, const std::uint8_t* centre, std::uint16_t* sums);

// These take the samples within `threshold`, 0 to 255, of `ref`. The median of none is 0.
void tapSigmaMedian(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint8_t* out);
void tapSigmaSums(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint16_t* sums,
                  std::uint16_t* counts);

}  // namespace Oru
