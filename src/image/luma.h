// One brightness plane out of a colour image, and back into it.
#pragma once

#include "image/image.h"

namespace Oru {

struct LumaWeights {
  float red, green, blue;
};
inline constexpr LumaWeights kBt601{0.299f, 0.587f, 0.114f};
inline constexpr LumaWeights kBt709{0.2126f, 0.7152f, 0.0722f};

// Of a one-band image, each of these is a copy of its plane.
Plane luma601Plane(const Image& image);
Plane luma709Plane(const Image& image);
Plane maxChannelPlane(const Image& image);
FloatPlane luma709PlaneF(const FloatImage& image);
Image toLuma601Image(const Image& image);
Image maxChannelImage(const Image& image);
FloatImage toLuma601ImageF(const FloatImage& image);

// Shifts each pixel's channels by its change of luma. A colour that then leaves 0..255 is pulled
// toward its new luma until it fits.
Image replaceLuma(const Image& image, const Plane& oldLuma, const Plane& newLuma);
void replaceLumaInRows(const Image& image, const Plane& oldLuma, const Plane& newLuma, Rows rows,
                       Image& result);
FloatImage replaceLumaF(const FloatImage& image, const FloatPlane& oldLuma,
                        const FloatPlane& newLuma);

// The luma round trip: an "RGB" image whose BT.709 luma went through `filter`, a function from
// Plane to Plane. Any other image gives the "L" image of its filtered first plane.
template <class Filter>
Image filterLuma(const Image& image, Filter filter) {
  if (!image.isRgb()) return {"L", filter(image.planes[0])};
  const Plane luma = luma709Plane(image);
  return replaceLuma(image, luma, filter(luma));
}

}  // namespace Oru
