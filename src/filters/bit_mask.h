#pragma once

#include <array>
#include <vector>

#include "image/plane.h"

namespace Oru {

// A plane of 0 and 255 at one bit a pixel, so that a 3 x 3 pattern is matched 64 pixels at a time.
class BitMask {
 public:
  using Word = std::uint64_t;
  // The neighbours of a word's pixels, clockwise from the upper left.
  using Ring = std::array<Word, 8>;

  explicit BitMask(const Plane& plane);
  Plane toPlane() const;

  // Sets the pixels that `match` picks. All are judged on the mask
  // as it was before; the first and last rows and columns never change.
  template <Word (*match)(const Ring&)>
  void setWhere() {
    if (rows < 3) return;
    const std::ptrdiff_t first = kGuard + stride;
    forEachIndex((rows - 2) * stride,
                 [=, stride = stride, in = words.data() + first, allowed = inner.data() + first,
                  out = next.data() + first](auto i) {
                   const auto west = [&](auto at) { return in[at] << 1 | in[at - 1] >> 63; };
                   const auto east = [&](auto at) { return in[at] >> 1 | in[at + 1] << 63; };
                   const auto up = i - stride, down = i + stride;
                   const Ring ring{west(up),   in[up],   east(up),   east(i),
                                   east(down), in[down], west(down), west(i)};
                   out[i] = in[i] | (match(ring) & allowed[i]);
                 });
    words.swap(next);
  }

  // Runs `sweep` until it changes nothing, at most `limit` times.
  template <class Sweep>
  void repeat(std::int64_t limit, Sweep sweep) {
    std::vector<Word> before;
    for (; limit > 0 && before != words; --limit) {
      before = words;
      sweep();
    }
  }

 private:
  static constexpr int kBits = 64;
  static constexpr int kGuard = 1;  // a word at either end, for the neighbours' loads

  int rows;
  int cols;
  std::ptrdiff_t stride;
  std::vector<Word> words;
  std::vector<Word> next;
  std::vector<Word> inner;  // the pixels that may change
};

}  // namespace Oru
