#include "effects/stylise/dot_screen.h"

#include <numeric>

#include "image/formulas.h"
#include "image/interpolation.h"

namespace Oru {
namespace {

// Thresholds rise from the corners to the centre; equal spots take their turns in reading order.
std::vector<std::uint8_t> thresholdMatrix(int cell) {
  const auto spot = [cell](int index) {
    const auto centred = [&](int i) { return 2.0f * (toF32Eval(i) / toF32Eval(cell - 1) - 0.5f); };
    const float y = centred(index / cell);
    const float x = centred(index % cell);
    return 1.0f - (x * x + y * y);
  };
  const int count = cell * cell;
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, {}, [&](int index) { return std::pair(spot(index), index); });

  std::vector<std::uint8_t> matrix(count);
  for (int rank = 0; rank < count; ++rank) {
    matrix[order[rank]] = roundToU8Eval(toF32Eval(rank + 1) / toF32Eval(count + 1) * kWhite);
  }
  return matrix;
}

}  // namespace

DotScreen::DotScreen(int cellSide, float degrees)
    : cell(cellSide),
      isTurned(degrees != 0),
      angle(toRadians(degrees)),
      matrix(thresholdMatrix(cellSide)) {}

std::uint8_t DotScreen::inCell(std::int64_t row, std::int64_t column) const {
  const auto wrap = [&](std::int64_t i) { return static_cast<int>((i % cell + cell) % cell); };
  return matrix[wrap(row) * cell + wrap(column)];
}

std::uint8_t DotScreen::thresholdAt(std::int64_t y, std::int64_t x) const {
  if (!isTurned) return inCell(y, x);
  const float distance = std::sqrt(toF32Eval(x) * toF32Eval(x) + toF32Eval(y) * toF32Eval(y));
  const float direction = std::atan2(toF32Eval(y), toF32Eval(x)) + angle;
  return inCell(std::llround(std::sin(direction) * distance),
                std::llround(std::cos(direction) * distance));
}

// thresholdAt defines the screen, but its polar coordinates are slow. A plain rotation lands in the
// same entry unless it comes so close to a rounding boundary that the errors of the two could cross
// it. Only those positions take the slow way.
void DotScreen::thresholdsFrom(std::int64_t y, std::int64_t x, std::ptrdiff_t count,
                               std::uint8_t* out) const {
  if (!isTurned) {
    for (std::ptrdiff_t i = 0; i < count; ++i) out[i] = i < cell ? inCell(y, x + i) : out[i - cell];
    return;
  }
  constexpr int kBatch = 1024;
  constexpr float kDoubtful = -1;
  // Per unit of distance: all roundings on both ways add up to 1e-6, plus 6e-8 for each radian.
  const float errorBound = 1.5e-6f + 1.2e-7f * std::abs(angle);

  std::array<int, kBatch> entries;
  for (std::ptrdiff_t done = 0; done < count; done += kBatch) {
    const auto batch = static_cast<int>(std::min<std::ptrdiff_t>(kBatch, count - done));
    forEachIndex(batch, [=, entry = entries.data(), side = toF32Eval(cell), s = std::sin(angle),
                         c = std::cos(angle), fy = toF32Eval(y),
                         firstX = toF32Eval(x + done)](int i) {
      const float fx = firstX + toF32Eval(i);
      const float u = fx * c - fy * s, v = fx * s + fy * c;
      const float column = std::floor(u + 0.5f), row = std::floor(v + 0.5f);
      const float slack = 0.5f - std::max(std::abs(u - column), std::abs(v - row));
      const auto wrap = [&](float at) { return at - side * std::floor((at + 0.5f) * (1 / side)); };
      const bool sure = slack > errorBound * std::sqrt(fx * fx + fy * fy);
      entry[i] = static_cast<int>(sure ? wrap(row) * side + wrap(column) : kDoubtful);
    });
    const std::uint8_t* thresholds = matrix.data();
    for (std::ptrdiff_t i = 0; i < batch; ++i) {
      out[done + i] = entries[i] >= 0 ? thresholds[entries[i]] : thresholdAt(y, x + done + i);
    }
  }
}

}  // namespace Oru
