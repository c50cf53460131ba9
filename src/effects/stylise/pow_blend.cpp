/*
 * Draws strokes from two maps by passing each through its own tone curve, averaging the results
 * and softening them. Strokes holds the curves, which are built once and then shared read-only by
 * the bands. Each band works in floating point on a view slightly taller than itself and writes
 * back only its own rows. The colour variant multiplies the image's value into both strokes before
 * they are averaged, so the softening acts on the darkened picture.
 */
#include "effects/stylise/pow_blend.h"

#include "effects/stylise/brightness.h"
#include "effects/stylise/gamma.h"
#include "filters/iterated_smoothing.h"
#include "image/blends.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/levels.h"

namespace Oru {
namespace {

// The smoothing reaches one row, but its border rule reads a row that is already smoothed.
constexpr int kHalo = 2;

// Holds references to the planes of both maps, so the images must outlive it. The curves are
// tables indexed by a map's byte, which leaves one lookup per pixel for the bands.
struct Strokes {
  Strokes(const Image& a, const Image& b, float g1, float g2)
      : mapA(a.planes[0]),
        mapB(b.planes[0]),
        curveA(gammaF32Table(std::max(g1, 0.0f))),
        curveB(gammaF32Table(std::max(g2, 0.0f))) {
    // Only the first curve gets this soft light with itself, so the two maps are treated
    // differently even with equal exponents.
    curveA = softLightPlanesF(curveA, curveA);
  }

  FloatPlane first(Rows rows) const { return lookUp(curveA, mapA.band(rows)); }
  FloatPlane second(Rows rows) const { return lookUp(curveB, mapB.band(rows)); }

  const Plane& mapA;
  const Plane& mapB;
  FloatPlane curveA;
  FloatPlane curveB;
};

// Dark strokes stay crisp, while what is nearly white is smoothed.
FloatPlane averageAndSoften(FloatPlane first, const FloatPlane& second) {
  // The average must be stored before the next line, which both smooths it and mixes it with the
  // smoothed copy.
  first.assign(weightedSumF32Eval(first, 0.5f, second, 0.5f));
  return selfWeightedMixF(first, boxSmoothIter(1, first));
}

FloatPlane powBlend(const Strokes& strokes, Rows rows) {
  return averageAndSoften(strokes.first(rows), strokes.second(rows));
}

FloatPlane powBlendColor(const Plane& value, const Strokes& strokes, Rows rows) {
  const FloatPlane base = toF32Eval(value.band(rows));
  return averageAndSoften(multiplyPlanesF(base, strokes.first(rows)),
                          multiplyPlanesF(base, strokes.second(rows)));
}

struct PowBlendBandParams {
  const Strokes& strokes;
  const Plane* value;  // to darken; null for the bare drawing
  Plane& out;
};

void powBlendBandWorker(const PowBlendBandParams& params, Rows rows) {
  const Rows viewed = rows.widened(kHalo, params.out.rows());
  const FloatPlane blend = params.value ? powBlendColor(*params.value, params.strokes, viewed)
                                        : powBlend(params.strokes, viewed);
  // The blend counts its rows from the top of the view. For rows 10 to 20 the view is 8 to 22, so
  // rows 2 to 12 of the blend are kept.
  params.out.band(rows).assign(
      roundToU8Eval(blend.band({rows.first - viewed.first, rows.end - viewed.first})));
}

Plane blendInBands(const Strokes& strokes, const Plane* value, Bands bands) {
  Plane out(strokes.mapA.rows(), strokes.mapA.cols());
  runBands(bands, out.rows(), powBlendBandWorker, {strokes, value, out});
  return out;
}

}  // namespace

Image powBlendDriver(const Image& mapA, const Image& mapB, float g1, float g2) {
  const Bands bands = Bands::perWorker().forHalo(mapA.height, 0);
  // The temporary Strokes lives until the end of this statement, by which time the bands have
  // finished with it.
  return {"L", blendInBands(Strokes(mapA, mapB, g1, g2), nullptr, bands)};
}

Image powBlendColorDriver(const Image& image, const Image& mapA, const Image& mapB, float g1,
                          float g2) {
  const Bands bands = Bands::perWorker().forHalo(image.height, 0);
  const Strokes strokes(mapA, mapB, g1, g2);
  const Plane value = brightnessPlane(image);
  // A single worker sees the whole frame, so it needs no halo and no byte plane in between.
  if (bands.count == 1)
    return replaceValue(image, powBlendColor(value, strokes, {0, image.height}));
  return replaceValue(image, toF32Eval(blendInBands(strokes, &value, bands)));
}

}  // namespace Oru
