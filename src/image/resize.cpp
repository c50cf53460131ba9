// A resize is separable: each source row is interpolated across once, and output rows are blended
// from those. The result is that of Image::genericTransform.
#include "image/formulas.h"
#include "image/image.h"
#include "image/interpolation.h"

namespace Oru {
namespace {

// The source's rows at the target's width. The last four asked for are kept.
template <class Interpolation>
class StretchedRows {
 public:
  // Works out for each output column where its four taps start and how far it lies between
  // samples. It stops at the first column outside the source, so firstTaps can be shorter than
  // cols, and stretch writes only that many columns.
  StretchedRows(const Plane& plane, int cols, float scale)
      : source(plane), padded(plane.cols() + std::size_t{2} * kPad), rows(kKept, cols) {
    for (int x = 0; x < cols; ++x) {
      const AxisPosition column(toF32Eval(x) * scale, source.cols());
      if (!column.inside) break;
      // Source sample i sits at i + kPad in the padded line, and the first tap is the sample
      // before index. Index 0 gives 2, so its taps are one padding copy and samples 0, 1 and 2.
      firstTaps.push_back(column.index + kPad - 1);
      fractions.push_back(column.fraction);
    }
    taps.resize(firstTaps.size());
    std::ranges::fill(rows.samples(), 0.0f);  // what columns beyond the source stay
  }

  // Row y lives in slot y % 4, so four neighbouring rows never evict each other: 3, 4, 5 and 6 use
  // slots 3, 0, 1 and 2. The pointer holds until another row of the same slot is asked for.
  const float* operator[](int y) {
    y = std::clamp(y, 0, source.rows() - 1);
    if (std::exchange(held[y % kKept], y) != y) stretch(source.row(y), rows.row(y % kKept));
    return rows.row(y % kKept);
  }

 private:
  static constexpr int kKept = 4;
  static constexpr int kPad = 3;

  void stretch(const std::uint8_t* in, float* out) {
    std::fill_n(padded.begin(), kPad, in[0]);
    std::fill_n(std::copy_n(in, source.cols(), padded.begin() + kPad), kPad, in[source.cols() - 1]);
    // One load fetches a column's four taps; the arithmetic can then run across columns.
    std::ranges::transform(firstTaps, taps.begin(), [line = padded.data()](int first) {
      const std::uint8_t* p = line + first;
      // Tap k lands in bits 8k to 8k + 7. The last byte is made unsigned first, since an int
      // shifted by 24 could reach the sign bit.
      return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
    });
    forEachIndex(std::ssize(taps), [out, packed = taps.data(), f = fractions.data()](auto x) {
      const auto tap = [&](int k) { return toF32Eval(static_cast<int>(packed[x] >> 8 * k & 255)); };
      out[x] = Interpolation::at(tap(0), tap(1), tap(2), tap(3), f[x]);
    });
  }

  const Plane& source;
  std::vector<std::uint8_t> padded;
  std::vector<int> firstTaps;
  std::vector<float> fractions;
  std::vector<std::uint32_t> taps;
  FloatPlane rows;
  // No clamped row number equals -1, so the first request for a slot stretches its row.
  std::array<int, kKept> held{-1, -1, -1, -1};
};

template <class Interpolation>
void resizePlane(const Plane& source, Plane& target, float scaleX, float scaleY) {
  StretchedRows<Interpolation> rows(source, target.cols(), scaleX);
  for (int y = 0; y < target.rows(); ++y) {
    const AxisPosition at(toF32Eval(y) * scaleY, source.rows());
    // stretch reads in[0], so a source without columns must not get that far.
    if (!at.inside || source.cols() == 0) {
      std::fill_n(target.row(y), target.cols(), 0);
      continue;
    }
    const std::array in{rows[at.index - 1], rows[at.index], rows[at.index + 1], rows[at.index + 2]};
    forEachIndex(target.cols(), [in, f = at.fraction, out = target.row(y)](auto x) {
      out[x] = truncToU8Eval(Interpolation::at(in[0][x], in[1][x], in[2][x], in[3][x], f));
    });
  }
}

}  // namespace

Image Image::resize(std::int64_t cols, std::int64_t rows, Resampling filter) const {
  // This check needs the 64-bit sizes, before the casts to int below can cut them.
  if (!isAddressable<std::uint8_t>(rows, cols)) throw std::bad_alloc();
  Image out(mode, static_cast<int>(cols), static_cast<int>(rows));
  const float scaleX = toF32Eval(width) / toF32Eval(cols);
  const float scaleY = divConstF32Eval(toF32Eval(height), toF32Eval(rows));

  if (filter == Resampling::Nearest) {
    // Nearest uses only a start and a step for each axis: 4 columns resized to 2 have step 2 and
    // take source columns 0 and 2.
    scaleAffineNearest(*this, out, {0, 0, out.width, out.height}, {0, scaleX, 0, 0, 0, scaleY},
                       true);
    return out;
  }
  const auto resizeBand = filter == Resampling::Bicubic ? resizePlane<Cubic> : resizePlane<Linear>;
  for (int b = 0; b < bands; ++b) resizeBand(planes[b], out.planes[b], scaleX, scaleY);
  return out;
}

}  // namespace Oru
