// The curve 255 (x / 255)^g: black and white stay, and the tones between darken for g above 1.
#pragma once

#include <cmath>

#include "effects/analysis_results.h"
#include "image/image.h"

namespace Oru {

// `divisor` is 255^g. The form that divides first differs in the last bit, so it serves only where
// the other would overflow.
template <class Real>
Real gammaCurve(Real x, Real g, Real divisor) {
  constexpr Real kTop = 255;
  if (std::isinf(divisor * kTop)) return kTop * std::pow(x / kTop, g);
  return std::pow(x, g) * kTop / divisor;
}

// The curve's value at each level, as a table for lookUp.
FloatPlane gammaF32Table(float g);
// The same rounded to bytes, in double precision.
Plane gammaDoubleTable(double g);
// The white point's: single precision in one band, and double but for the divisor in several. The
// two can differ by one at a few levels.
Plane gammaSingleTable(float g, Bands bands);

// Each channel through the table, one after another.
Image gammaMap(const Plane& table, const Image& image, Bands bands);

// The "L" image of the frame under the curve that takes the centre tone to `level`.
Image gammaToLevelGrey(const Image& image, float level, ToneStats stats);

}  // namespace Oru
