#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <type_traits>

#include "host/bands.h"
#include "image/blitz.h"
#include "image/vector_loop.h"

namespace Oru {

// Whether a plane of this size has fewer than 2^31 samples, and bytes that a size_t can count.
template <class Sample>
constexpr bool isAddressable(std::uint64_t rows, std::uint64_t cols) {
  constexpr std::uint64_t kLimit = std::min<std::uint64_t>(
      std::numeric_limits<int>::max(), std::numeric_limits<std::size_t>::max() / sizeof(Sample));
  return rows <= kLimit && cols <= kLimit && rows * cols <= kLimit;
}

// A Blitz++ array indexed (row, column) whose rows follow each other with no gap.
//
// A plane is a handle: copying or assigning one shares its samples, copy() duplicates them, and
// assign() overwrites them. A formula (see formulas.h) converts to a new plane in one pass.
template <class Sample>
class BasicPlane : public blitz::Array<Sample, 2> {
  using Array = blitz::Array<Sample, 2>;

 public:
  BasicPlane() : Array(0, 0) {}

  // Uninitialised samples from the current host. A size that cannot be addressed is out of memory.
  BasicPlane(std::int64_t rows, std::int64_t cols) : Array(checkedShape(rows, cols)) {}

  template <class Node>
  BasicPlane(const blitz::_bz_ArrayExpr<Node>& formula)  // NOLINT(google-explicit-constructor)
      : BasicPlane(formula.ubound(0) + 1, formula.ubound(1) + 1) {
    assign(formula);
  }

  // A view of memory that stays its owner's.
  static BasicPlane over(Sample* samples, int rows, int cols) {
    if (rows == 0 || cols == 0) return {rows, cols};
    return BasicPlane(Array(samples, blitz::shape(rows, cols), blitz::neverDeleteData));
  }

  static BasicPlane filled(std::int64_t rows, std::int64_t cols, Sample value) {
    BasicPlane plane(rows, cols);
    std::ranges::fill(plane.samples(), value);
    return plane;
  }

  BasicPlane(const BasicPlane&) = default;
  BasicPlane(BasicPlane&& other) noexcept : Array(other) { other.free(); }
  BasicPlane& operator=(BasicPlane other) noexcept {
    this->reference(other);
    return *this;
  }

  int area() const { return this->rows() * this->cols(); }
  bool isSoleOwner() const { return this->numReferences() == 1; }

  Sample* row(int y) { return this->data() + std::ptrdiff_t{y} * this->cols(); }
  const Sample* row(int y) const { return this->data() + std::ptrdiff_t{y} * this->cols(); }
  std::span<Sample> samples() { return {this->data(), static_cast<std::size_t>(area())}; }
  std::span<const Sample> samples() const {
    return {this->data(), static_cast<std::size_t>(area())};
  }

  // A view of some rows, valid while this plane's samples live.
  BasicPlane band(Rows rows) const {
    return over(const_cast<Sample*>(row(rows.first)), rows.count(), this->cols());
  }

  BasicPlane copy() const {
    BasicPlane duplicate(this->rows(), this->cols());
    duplicate.assign(*this);
    return duplicate;
  }

  void assign(const BasicPlane& source) { std::ranges::copy(source.samples(), this->data()); }

  // The plane may be one of the formula's operands. An operand may be a view with gaps, such as a
  // window of a larger plane; each is stepped by its own strides, and one flat loop serves when
  // none has gaps.
  template <class Node>
  void assign(const blitz::_bz_ArrayExpr<Node>& formula) {
    static_assert(std::is_same_v<typename Node::T_numtype, Sample>, "convert explicitly");
    if (formula.isUnitStride(1) && (this->rows() <= 1 || formula.canCollapse(0, 1))) {
      forEachIndex(area(), [out = this->data(), formula](auto i) { out[i] = formula.fastRead(i); });
      return;
    }
    for (int y = 0; y < this->rows(); ++y) {
      forEachIndex(this->cols(), [out = row(y), y, formula](auto x) {
        out[x] = formula(blitz::TinyVector<int, 2>(y, x));
      });
    }
  }

 private:
  explicit BasicPlane(const Array& array) : Array(array) {}

  static blitz::TinyVector<int, 2> checkedShape(std::int64_t rows, std::int64_t cols) {
    if (!isAddressable<Sample>(rows, cols)) throw std::bad_alloc();
    return {static_cast<int>(rows), static_cast<int>(cols)};
  }
};

using Plane = BasicPlane<std::uint8_t>;
using FloatPlane = BasicPlane<float>;

}  // namespace Oru
