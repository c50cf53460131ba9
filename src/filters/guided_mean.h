#pragma once

#include "filters/band_params.h"

namespace Oru {

struct GuidedMeanParams {
  int radius;
  const FloatPlane& input;
  const Plane& guide;  // the input, rounded and saturated
  const Plane& wanted;
  FloatPlane& dst;
};

// Each pixel becomes the mean of those input samples of its square window whose guide value is the
// pixel's wanted one; there must be at least one. The sums are exact at any size.
void guidedMeanRows(const GuidedMeanParams& params, Rows rows);

}  // namespace Oru
