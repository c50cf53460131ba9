/*
 * Blends two edits of one base image, in place and in parallel bands. One brightness key per image
 * yields a single weight per pixel, which then mixes every channel of the first image with the
 * same channel of the second. The three images need the same size, and the second needs at least
 * the channels of the first.
 */
#include "effects/stylise/merge.h"

#include "image/formulas.h"
#include "image/luma.h"

namespace Oru {
namespace {

struct MergeBandParams {
  Plane keyFirst, keySecond, keyBase;
  Image& first;
  const Image& second;
};

constexpr auto firstShare = [](int first, int second, int base) {
  const int departure = std::abs(first - base);
  const int total = departure + std::abs(second - base);
  // Equal keys would give 0 / 0, so the first edit is kept. Keys 120 and 90 over a base of 100
  // depart by 20 and 10, a share of 2/3.
  return total == 0 ? 1.0f : toF32Eval(departure) / toF32Eval(total);
};

void threeWayMergePlane(Plane first, const Plane& second, const FloatPlane& share) {
  first.assign(roundToU8Eval(weightMixF32Eval(second, share, first)));
}

void threeWayMergeBandWorker(const MergeBandParams& params, Rows rows) {
  // Computed in full before the first image is overwritten, so all its channels use the same
  // weights.
  const FloatPlane share = perElement(firstShare, params.keyFirst.band(rows),
                                      params.keySecond.band(rows), params.keyBase.band(rows));
  for (std::size_t c = 0; c < params.first.channels().size(); ++c) {
    threeWayMergePlane(params.first.planes[c].band(rows), params.second.planes[c].band(rows),
                       share);
  }
}

Plane keyOf(const Image& image) { return image.isRgb() ? luma601Plane(image) : image.planes[0]; }

}  // namespace

void threeWayMergeImage(Image& first, const Image& second, const Image& base) {
  hostAbortCheck();
  runBands(Bands::perWorker(), first.height, threeWayMergeBandWorker,
           {keyOf(first), keyOf(second), keyOf(base), first, second});
}

}  // namespace Oru
