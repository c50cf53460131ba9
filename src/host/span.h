#pragma once

#include <algorithm>

namespace Oru {

// The positions first to end - 1 along one axis of a plane.
struct Span {
  int first;
  int end;

  int count() const { return end - first; }

  // What lies in `other` too; the count is 0 or less when nothing does.
  Span within(Span other) const { return {std::max(first, other.first), std::min(end, other.end)}; }

  // With `reach` more positions on either side, as far as an axis of `size` has them.
  Span widened(int reach, int size) const {
    return {first - std::min(reach, first), end + std::min(reach, size - end)};
  }

  // One of `parts` equal parts of an axis. The last also takes what the division leaves over.
  static Span part(int index, int parts, int size) {
    const int length = size / parts;
    return {index * length, index == parts - 1 ? size : (index + 1) * length};
  }
};

}  // namespace Oru
