/*
 * Packs a byte plane into 64-bit words and back, with column 0 of a row in the lowest bit of its
 * first word.
 */
#include "filters/bit_mask.h"

namespace Oru {

BitMask::BitMask(const Plane& plane)
    : rows(plane.rows()),
      cols(plane.cols()),
      stride(cols / kBits + 1),
      words(rows * stride + kGuard + kGuard),
      inner(words) {
  std::vector<Word> innerRow(stride);
  // Leaves out the first and last column, whose outer neighbours in setWhere come from the words
  // of adjacent rows. With 70 columns, bits 1 to 68 are set across two words.
  for (int x = 1; x < cols - 1; ++x) innerRow[x / kBits] |= Word{1} << x % kBits;

  for (int y = 0; y < rows; ++y) {
    std::ranges::copy(innerRow, &inner[kGuard + y * stride]);
    vectorised([cols = cols, in = plane.row(y), out = &words[kGuard + y * stride]] {
      for (std::ptrdiff_t first = 0; first < cols; first += kBits) {
        const Word count = std::min<std::ptrdiff_t>(kBits, cols - first);
        Word word = 0;
        // The lowest bit alone tells 255 from 0.
        for (Word bit = 0; bit < count; ++bit) word |= Word{in[first + bit] & 1U} << bit;
        out[first / kBits] = word;
      }
    });
  }
  // setWhere does not write the first and last rows, so both buffers must hold them before the
  // first swap.
  next = words;
}

Plane BitMask::toPlane() const {
  Plane plane(rows, cols);
  for (int y = 0; y < rows; ++y) {
    vectorised([cols = cols, in = &words[kGuard + y * stride], out = plane.row(y)] {
      for (std::ptrdiff_t first = 0; first < cols; first += kBits) {
        const Word count = std::min<std::ptrdiff_t>(kBits, cols - first);
        const Word word = in[first / kBits];
        for (Word bit = 0; bit < count; ++bit) out[first + bit] = (word >> bit & 1) * 255;
      }
    });
  }
  return plane;
}

}  // namespace Oru
