/*
 * Makes grain by comparing samples with a repeatable hash of their position instead of a random
 * number. The hash takes the position's bytes from the highest down, so the state after the upper
 * three can serve a whole run of positions. grainStipple applies this to an enlarged copy, row by
 * row, and shrinks the outcome.
 */
#include "effects/stylise/grain.h"

#include <bit>

#include "image/formulas.h"
#include "image/image.h"

namespace Oru {
namespace {

constexpr std::uint32_t scramble(std::uint32_t x) {
  x = (x ^ x >> 16) * 0x85ebca6b;
  x = (x ^ x >> 13) * 0xc2b2ae35;
  return x ^ x >> 16;
}

template <std::size_t kSize>
constexpr auto hashTable(std::uint32_t start, std::uint32_t first, std::uint32_t second,
                         std::uint32_t last) {
  std::array<std::uint32_t, kSize> table{first, second};
  // Fills entries 2 to kSize - 2; the first two and the last are given. The starts 1 and 257 keep
  // the scrambled inputs of the two tables apart, at 3 to 255 and 259 to 383.
  for (std::uint32_t i = 2; i < kSize - 1; ++i) table[i] = scramble(start + i);
  table.back() = last;
  return table;
}

constexpr auto positionHashByteTable = hashTable<256>(1, 0xf6fd8f0e, 0xa747fa37, 0x462d3079);
constexpr auto positionHashMixTable = hashTable<128>(257, 0x3143c17f, 0x157dd898, 0xc9bb44e2);

std::uint32_t feed(std::uint32_t state, std::size_t byte) {
  state += positionHashByteTable[byte];
  state ^= std::rotl(state, 3);
  // The shift leaves seven bits, so the index stays within the 128 entries.
  state += positionHashMixTable[state >> 25];
  return (state ^ std::rotr(state, 18)) + 0x6a54b7c4;
}

std::uint32_t feedHighBytes(std::uint32_t position) {
  return feed(feed(feed(0, position >> 24), position >> 16 & 255), position >> 8 & 255);
}

// Blacks out the samples that are below the hashes of consecutive positions. Runs of 256 positions
// share all but the last round of the hash.
void ditherRow(std::uint8_t* samples, int count, std::uint32_t position) {
  while (count > 0) {
    const std::size_t lowByte = position & 255;
    // Stops at the next multiple of 256, as the kept state holds only that far: position 250 gets
    // a run of at most 6.
    const int run = std::min(count, static_cast<int>(256 - lowByte));
    forEachIndex(run, [=, state = feedHighBytes(position)](auto i) {
      const auto hash = static_cast<std::uint8_t>(feed(state, lowByte + i));
      // No byte exceeds 255, so white always survives.
      samples[i] = selectGreaterU8Eval(hash, samples[i], 0);
    });
    samples += run;
    position += run;
    count -= run;
  }
}

}  // namespace

std::uint8_t positionHash(std::uint32_t position) {
  return static_cast<std::uint8_t>(feed(feedHighBytes(position), position & 255));
}

Plane brightnessOffset(const Plane& plane, float offset) {
  return roundToU8Eval(clampToLevelsEval(addConstF32Eval(plane, offset)));
}

Plane grainStipple(const Plane& plane, GrainPlace place) {
  Image fine = Image::viewOf("L", {plane})
                   .resize(std::int64_t{2} * plane.cols(), std::int64_t{2} * plane.rows(),
                           Resampling::Bicubic);
  for (int y = 0; y < fine.height; ++y) {
    // The doubled origins count subpixels: an originY of 10 starts at subpixel row 20, where a
    // tile ten rows tall above it ends, given the same seed and stride.
    ditherRow(fine.planes[0].row(y), fine.width,
              2 * place.originX + (2 * place.originY + y) * place.stride + place.seed);
  }
  return fine.resize(plane.cols(), plane.rows(), Resampling::Bicubic).planes[0];
}

}  // namespace Oru
