// The brightness that the stylisation stages draw from.
#pragma once

#include "image/luma.h"

namespace Oru {

// max(R, G, B) of an "RGB" image, and the first plane of any other, "RGBA" among them: that one
// is shared, not copied, so it is only for reading.
inline Plane brightnessPlane(const Image& image) {
  return image.isRgb() ? maxChannelPlane(image) : image.planes[0];
}

}  // namespace Oru
