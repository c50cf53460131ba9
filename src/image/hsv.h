#pragma once

#include "image/image.h"

namespace Oru {

// Hue in degrees, saturation in 0..1 and value in 0..255, from an image of three planes.
FloatImage rgbToHsv(const Image& image);

// Reads the first plane of each image. A channel beyond 0..255 saturates.
Image hsvToRgb(const FloatImage& hue, const FloatImage& saturation, const FloatImage& value);

// The value round trip: an "RGB" image with its own hue and saturation and a new value. Any other
// image gives the "L" image of the rounded value.
Image replaceValue(const Image& image, const FloatPlane& value);

}  // namespace Oru
