/*
 * Builds each blend by nesting small lazy expressions, which run as one pass when they are stored
 * in a plane. The 8-bit blends that do arithmetic work in float and return to bytes only in a
 * last, saturating step, so values in between may leave 0..255. The float blends apply no limit.
 */
#include "image/blends.h"

#include "image/formulas.h"

namespace Oru {
namespace {

constexpr int kDarkLimit = 3;

auto productF32Eval(const auto& a, const auto& b) { return (a * b) / kWhite; }
auto productU8ToF32Eval(const auto& a, const auto& b) { return toF32Eval(a * b) / kWhite; }
// The added 1 keeps the divisor above zero: 100 over 127 gives 25600 / 128 = 200, and 255 over 0
// gives 65280, which the later rounding caps at 255.
auto ratioU8ToF32Eval(const auto& a, const auto& b) { return (a * 256.0f) / (b + 1.0f); }

auto screenF32Eval(const auto& a, const auto& b) {
  return kWhite - productF32Eval(kWhite - a, kWhite - b);
}

// The product in the shadows, the screen in the highlights.
auto softLightMixF32Eval(const auto& a, const auto& b) {
  // `a` is also the weight between the two: for a = b = 64 the product is 16 and the screen 112,
  // which mix to about 40.
  return ((kWhite - a) * productF32Eval(a, b) + a * screenF32Eval(a, b)) / kWhite;
}

auto softLightMixU8Eval(const auto& a, const auto& b) {
  return softLightMixF32Eval(toF32Eval(a), toF32Eval(b));
}

auto maskMixU8Eval(const auto& a, const auto& unitMask, float k) {
  return roundToU8Eval(weightMixF32Eval(k, unitMask, a));
}

auto scaledSelectF32Eval(const auto& a, const auto& b, float t, float s) {
  // Equal elements take b, because the comparison is strict.
  return perElement([](float p, float q, float scaled) { return p > q ? scaled : q; }, a, b,
                    (a * s) / t);
}

}  // namespace

void keepDarkSelect8(Plane& dst, const Plane& src) {
  // dst is also the fallback operand, so its elements stay as they are wherever src is 3 or more.
  dst.assign(keepBelowU8Eval(src, kDarkLimit, dst));
}

Plane maskMixToConst8(const Plane& a, const Plane& mask, float k) {
  return maskMixU8Eval(a, divConstF32Eval(mask, kWhite), k);
}

FloatPlane selfWeightedMixF(const FloatPlane& a, const FloatPlane& b) {
  // The weight of `a` is 1 - a / 255, so a = 51 keeps 0.8 of itself and takes 0.2 of b.
  return weightMixF32Eval(b, complementDivF32Eval(1.0f, a, kWhite), a);
}

FloatPlane softLightPlanesF(const FloatPlane& a, const FloatPlane& b) {
  return softLightMixF32Eval(a, b);
}

Plane softLightPlanes8(const Plane& a, const Plane& b) {
  return roundToU8Eval(softLightMixU8Eval(a, b));
}

FloatPlane multiplyPlanesF(const FloatPlane& a, const FloatPlane& b) {
  return productF32Eval(a, b);
}

Plane multiplyPlanes8(const Plane& a, const Plane& b) {
  return roundToU8Eval(productU8ToF32Eval(a, b));
}

Plane dividePlanes8(const Plane& a, const Plane& b) {
  return roundToU8Eval(ratioU8ToF32Eval(a, b));
}

Plane scaledSelect8(const Plane& a, const Plane& b, float t, float s) {
  return roundToU8Eval(scaledSelectF32Eval(a, b, t, s));
}

}  // namespace Oru
