// Passes of a range-limited mean: noise flattens, steps higher than the threshold stay.
#pragma once

#include "image/image.h"

namespace Oru {

// A blur described by three constants and called like a function; operator() tests them as it
// runs. The fields have distinct enum types, so a preset that lists its values in the wrong order
// does not compile.
struct SigmaBlur {
  // Square averages over a two-dimensional window in each pass, Separable along a line whose
  // direction follows from the pass number.
  enum Shape { Square, Separable };
  enum Centre { Unblurred, LastPass };  // what the threshold is measured from
  enum Colors { Luma, PerChannel };

  Shape shape;
  Centre centre;
  Colors colors;

  Image operator()(int radius, int threshold, int passes, const Image& image) const;
};

// In the preset names, Ref marks a threshold measured from the input in every pass; without it the
// reference moves along with the result.
inline constexpr SigmaBlur sigmaBlur2DRefLuma{SigmaBlur::Square, SigmaBlur::Unblurred,
                                              SigmaBlur::Luma};
inline constexpr SigmaBlur sigmaBlur2DRefRgb{SigmaBlur::Square, SigmaBlur::Unblurred,
                                             SigmaBlur::PerChannel};
inline constexpr SigmaBlur sigmaBlur1DRefLuma{SigmaBlur::Separable, SigmaBlur::Unblurred,
                                              SigmaBlur::Luma};
inline constexpr SigmaBlur sigmaBlur1DRefRgb{SigmaBlur::Separable, SigmaBlur::Unblurred,
                                             SigmaBlur::PerChannel};
inline constexpr SigmaBlur sigmaBlur2DLuma{SigmaBlur::Square, SigmaBlur::LastPass, SigmaBlur::Luma};
inline constexpr SigmaBlur sigmaBlur2DRgb{SigmaBlur::Square, SigmaBlur::LastPass,
                                          SigmaBlur::PerChannel};
inline constexpr SigmaBlur sigmaBlur1DLuma{SigmaBlur::Separable, SigmaBlur::LastPass,
                                           SigmaBlur::Luma};
inline constexpr SigmaBlur sigmaBlur1DRgb{SigmaBlur::Separable, SigmaBlur::LastPass,
                                          SigmaBlur::PerChannel};

}  // namespace Oru
