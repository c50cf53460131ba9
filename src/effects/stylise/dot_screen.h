#pragma once

#include <cstdint>
#include <vector>

namespace Oru {

// The thresholds of an endless pattern of round dots, turned about the origin.
class DotScreen {
 public:
  // The cell is 2 to 64 pixels square, and the angle finite.
  DotScreen(int cellSide, float degrees);

  std::uint8_t thresholdAt(std::int64_t y, std::int64_t x) const;

  // Those of `count` positions from (y, x) rightward.
  void thresholdsFrom(std::int64_t y, std::int64_t x, std::ptrdiff_t count,
                      std::uint8_t* out) const;

 private:
  std::uint8_t inCell(std::int64_t row, std::int64_t column) const;

  int cell;
  bool isTurned;
  float angle;  // in radians
  std::vector<std::uint8_t> matrix;
};

}  // namespace Oru
