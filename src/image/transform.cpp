// The general transforms, a pixel at a time.
#include "image/formulas.h"
#include "image/image.h"
#include "image/interpolation.h"

namespace Oru {
namespace {

// Interpolates across four source rows, then down through the four results, with taps beyond an
// edge clamped to the edge sample. Returns 0 and leaves the target alone when the position is
// outside the source, so that the caller can decide about filling.
template <class Interpolation>
int sample(const Image& source, Image& target, int x, int y, float xin, float yin) {
  const AxisPosition column(xin, source.width);
  const AxisPosition row(yin, source.height);
  if (!column.inside || !row.inside) return 0;

  for (int b = 0; b < source.bands; ++b) {
    const auto along = [&](int dy) {
      const auto* line = source.planes[b].row(std::clamp(row.index + dy, 0, source.height - 1));
      const auto tap = [&](int dx) {
        return line[std::clamp(column.index + dx, 0, source.width - 1)];
      };
      return Interpolation::at(tap(-1), tap(0), tap(1), tap(2), column.fraction);
    };
    target.planes[b](y, x) =
        truncToU8Eval(Interpolation::at(along(-1), along(0), along(1), along(2), row.fraction));
  }
  return 1;
}

// An area wholly outside the image comes back with an end at or before its start. The loops over
// it then do nothing, and nearestIndices returns an empty list for a negative count.
Rect clipTo(const Image& image, Rect area) {
  return {std::max(area.x0, 0), std::max(area.y0, 0), std::min(area.x1, image.width),
          std::min(area.y1, image.height)};
}

// The source index under each of `count` positions, or -1. The position advances by repeated
// addition, whose rounding differs from a product's.
std::vector<int> nearestIndices(int count, float position, float step, int size) {
  std::vector<int> indices;
  for (int i = 0; i < count; ++i, position += step) {
    // Tested before the cast, which would truncate -0.5 to a valid 0. From 0 in steps of 1.5 over
    // 4 samples, the positions 0, 1.5, 3 and 4.5 give 0, 1, 3 and -1.
    const bool inside = position >= 0.0f && static_cast<double>(position) < size;
    indices.push_back(inside ? static_cast<int>(position) : -1);
  }
  return indices;
}

}  // namespace

// `data` must point to AffineCoefficients: the first three give the source x, the last three the
// source y, each as offset, x factor and y factor. It accepts every pixel; whether the position
// lies inside the source is left to the sampler.
int affineMap(float* xo, float* yo, int x, int y, const void* data) {
  const auto& a = *static_cast<const AffineCoefficients*>(data);
  *xo = (toF32Eval(x) * a[1] + a[0]) + toF32Eval(y) * a[2];
  *yo = (toF32Eval(x) * a[4] + a[3]) + toF32Eval(y) * a[5];
  return 1;
}

int Image::sampleBilinear(const Image& source, Image& target, int x, int y, float xin, float yin) {
  return sample<Linear>(source, target, x, y, xin, yin);
}

int Image::sampleBicubic(const Image& source, Image& target, int x, int y, float xin, float yin) {
  return sample<Cubic>(source, target, x, y, xin, yin);
}

// Returns -1 with the target untouched if the modes differ, otherwise 0, even when no pixel was
// written. Every filter but Bicubic samples bilinearly here.
int Image::genericTransform(const Image& source, Image& target, Rect area, CoordinateMap map,
                            Resampling filter, const void* data, bool fill) {
  if (source.mode != target.mode) return -1;
  area = clipTo(target, area);
  const auto sampler = filter == Resampling::Bicubic ? sampleBicubic : sampleBilinear;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      float xin = 0;
      float yin = 0;
      // The map counts from the corner of the clipped area, while the sampler writes at the
      // target's own x and y. A map that returns 0 skips the sampler.
      const bool written = map(&xin, &yin, x - area.x0, y - area.y0, data) != 0 &&
                           sampler(source, target, x, y, xin, yin) != 0;
      if (written || !fill) continue;
      for (Plane& plane : target.planes) plane(y, x) = 0;
    }
  }
  return 0;
}

// Reads only a[0], a[1], a[3] and a[5]. Without the cross terms a source column depends on x alone
// and a source row on y alone, so each axis is worked out once and shared by all bands.
int Image::scaleAffineNearest(const Image& source, Image& target, Rect area,
                              const AffineCoefficients& a, bool fill) {
  if (source.mode != target.mode) return -1;
  area = clipTo(target, area);
  const std::vector<int> columns = nearestIndices(area.x1 - area.x0, a[0], a[1], source.width);
  const std::vector<int> rows = nearestIndices(area.y1 - area.y0, a[3], a[5], source.height);
  for (int b = 0; b < source.bands; ++b) {
    for (int y = area.y0; y < area.y1; ++y) {
      for (int x = area.x0; x < area.x1; ++x) {
        const int row = rows[y - area.y0];
        const int column = columns[x - area.x0];
        if (row >= 0 && column >= 0) {
          target.planes[b](y, x) = source.planes[b](row, column);
        } else if (fill) {
          // Without `fill`, such a pixel keeps what the target held before.
          target.planes[b](y, x) = 0;
        }
      }
    }
  }
  return 0;
}

}  // namespace Oru
