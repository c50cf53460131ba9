// Blend modes on planes of one size, with values in 0..255.
#pragma once

#include "image/plane.h"

namespace Oru {

// dst takes src's value wherever that is nearly black.
void keepDarkSelect8(Plane& dst, const Plane& src);

// `a` where the mask is 255, the constant k where it is 0.
Plane maskMixToConst8(const Plane& a, const Plane& mask, float k);

// `a` where it is black, `b` where `a` is white.
FloatPlane selfWeightedMixF(const FloatPlane& a, const FloatPlane& b);

// Of a plane with itself, this raises the contrast about the middle grey.
FloatPlane softLightPlanesF(const FloatPlane& a, const FloatPlane& b);
Plane softLightPlanes8(const Plane& a, const Plane& b);

FloatPlane multiplyPlanesF(const FloatPlane& a, const FloatPlane& b);
Plane multiplyPlanes8(const Plane& a, const Plane& b);

// 256 a / (b + 1), at most 255.
Plane dividePlanes8(const Plane& a, const Plane& b);

// a s / t where a exceeds b, otherwise b.
Plane scaledSelect8(const Plane& a, const Plane& b, float t, float s);

}  // namespace Oru
