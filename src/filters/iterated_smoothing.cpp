#include "filters/iterated_smoothing.h"

#include <bit>

#include "image/formulas.h"

namespace Oru {
namespace {

auto pairSumDivF32Eval(const auto& x, const auto& y, float n) { return (x + y) / n; }
auto tripleSumDivF32Eval(const auto& x, const auto& y, const auto& z, float n) {
  return ((x + y) + z) / n;
}
auto weightedTripleSumDivF32Eval(const auto& x, const auto& y, const auto& z, float k, float n) {
  return tripleSumDivF32Eval(k * y, x, z, n);
}
float weightedPairSumDivF32Eval1D(float x, float y, float k, float n) { return (k * y + x) / n; }

struct BoxTaps {
  static auto inner(const auto& before, const auto& centre, const auto& after) {
    return tripleSumDivF32Eval(before, centre, after, 3);
  }
  static float border(float edge, float next) { return pairSumDivF32Eval(next, edge, 2); }
};

struct BinomialTaps {
  static auto inner(const auto& before, const auto& centre, const auto& after) {
    return weightedTripleSumDivF32Eval(before, centre, after, 2, 4);
  }
  static float border(float edge, float next) {
    return weightedPairSumDivF32Eval1D(next, edge, 2, 3);
  }
};

struct NeighbourTaps {
  static auto inner(const auto& before, const auto& /*centre*/, const auto& after) {
    return pairSumDivF32Eval(before, after, 2);
  }
  static float border(float /*edge*/, float next) { return next; }
};

// The inner taps between samples `gap` apart, over the plane as one long run. The first and last
// `gap` samples are not written.
template <class Taps>
void smoothRun(FloatPlane& from, FloatPlane& to, int gap) {
  const int count = from.area() - gap - gap;
  if (count <= 0) return;
  const auto run = [count](FloatPlane& plane, int skip) {
    return FloatPlane::over(plane.data() + skip, 1, count);
  };
  run(to, gap).assign(Taps::inner(run(from, 0), run(from, gap), run(from, 2 * gap)));
}

// Every border tap reads the state before this step; at a corner the column's tap wins.
template <class Taps>
void smoothBorders(FloatPlane& state) {
  const auto smoothEnds = [](float* first, int size, std::ptrdiff_t stride) {
    if (size < 2) return;
    float* last = first + (size - 1) * stride;
    const float atFirst = Taps::border(*first, first[stride]);
    *last = Taps::border(*last, last[-stride]);
    *first = atFirst;
  };
  const auto [rows, cols] = extentOf(state);
  for (int y = 0; y < rows; ++y) smoothEnds(state.row(y), cols, 1);
  const Span xs = cols == 1 ? Span{0, 1} : Span{1, cols - 1};
  for (int x = xs.first; x < xs.end; ++x) smoothEnds(state.data() + x, rows, cols);
}

template <class Taps>
void smoothOnce(FloatPlane& state, FloatPlane& scratch) {
  const auto [rows, cols] = extentOf(state);
  smoothRun<Taps>(state, scratch, cols);
  for (const int y : {0, rows - 1}) std::copy_n(state.row(y), cols, scratch.row(y));

  smoothRun<Taps>(scratch, state, 1);
  for (int y = 0; y < rows; ++y) {  // where the run wrapped from row to row
    for (const int x : {0, cols - 1}) state(y, x) = scratch(y, x);
  }
  smoothBorders<Taps>(state);
}

// Floats being finite, the passes settle into a cycle. Watching for it (Brent's method) spares an
// absurd pass count from running to its end.
template <class Taps>
FloatPlane smooth(int passes, FloatPlane state) {
  constexpr unsigned kWatchFrom = 64;
  if (state.area() == 0) return state;
  FloatPlane scratch(state.rows(), state.cols());
  FloatPlane landmark;
  for (unsigned done = 1; passes > 0; ++done) {
    smoothOnce<Taps>(state, scratch);
    --passes;
    if (done < kWatchFrom) continue;
    if (std::has_single_bit(done)) {
      landmark = state.copy();
    } else if (std::ranges::equal(state.samples(), landmark.samples())) {
      passes %= static_cast<int>(done - std::bit_floor(done));
    }
  }
  return state;
}

template <class Taps>
Plane smoothBytes(int passes, const Plane& plane) {
  return roundToU8Eval(smooth<Taps>(passes, toF32Eval(plane)));
}

// Each pass lets a view's cut edge spoil one more row, so the halo is the pass count.
constexpr auto binomialSmoothBandWorker = viewBandWorker<smoothBytes<BinomialTaps>>;
constexpr auto neighbourAverageBandWorker = viewBandWorker<smoothBytes<NeighbourTaps>>;

}  // namespace

FloatPlane boxSmoothIter(int passes, const FloatPlane& plane) {
  return smooth<BoxTaps>(passes, plane.copy());
}

Plane boxSmoothIter8(int passes, const Plane& plane) { return smoothBytes<BoxTaps>(passes, plane); }

Plane binomialSmoothIter8(int passes, const Plane& plane, Bands bands) {
  return runFilter(bands, binomialSmoothBandWorker, passes, plane);
}

Plane neighbourAverageIter(int passes, const Plane& plane, Bands bands) {
  return runFilter(bands, neighbourAverageBandWorker, passes, plane);
}

}  // namespace Oru
