// BT.709 Y'CbCr. Going there adds half a level to the luma and coming back does not take it off.
#pragma once

#include "image/formulas.h"
#include "image/image.h"

namespace Oru {

// Y' in 0.5..255.5, so that truncating it rounds; Cb and Cr in -0.5..0.5.
FloatImage rgbToYcbcr709(const Image& image);

// Reads the first plane of each image; the luma is in 0..255.
Image ycbcr709ToRgb(const FloatImage& luma, const FloatImage& cb, const FloatImage& cr);

// The Y'CbCr round trip: an "RGB" image whose Y' went through `filter`, a function from FloatPlane
// to FloatPlane. Any other image gives the "L" image of its filtered and rounded first plane.
template <class Filter>
Image filterYcbcrLuma(const Image& image, Filter filter) {
  if (!image.isRgb()) return {"L", roundToU8Eval(filter(FloatPlane(toF32Eval(image.planes[0]))))};
  const std::vector<FloatImage> ycbcr = rgbToYcbcr709(image).split();
  return ycbcr709ToRgb({"L", filter(ycbcr[0].planes[0])}, ycbcr[1], ycbcr[2]);
}

}  // namespace Oru
