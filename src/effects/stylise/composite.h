// Ways to lay a mask or a second image over an image. In a mask, 0 is ink and 255 is paper.
#pragma once

#include "effects/settings.h"
#include "image/image.h"

namespace Oru {

enum class LineColorKind { Color = 0, Grey = 1, Black = 2 };

struct Ink {
  explicit Ink(const RgbColor& color);

  std::array<float, 3> levels;  // on the scale 0..255
  LineColorKind kind;
};

Image toRgb(const Image& image);

// The darker of the two in each channel, at the given opacity. A grey layer serves every channel.
Image darkenComposite(const Image& image, const Image& layer, float opacity);

// `amount` of the image multiplied by the map, and the rest from `alt`.
Image multiplyComposite(const Image& image, const Plane& map, const Image& alt, float amount);

// Paints the ink. A grey image stays grey, with the ink's first component.
Image tintThroughMask(const Image& image, const Image& mask, const Ink& ink);

// Paints the ink. A grey image becomes "RGB" when the ink is a colour.
Image colorThroughMask(const Image& image, const Image& mask, const Ink& ink);

// Brightness as a gradient from the shadow colour to the highlight colour.
Image applyTint(const TintSettings& tint, const Image& image);

// Each pixel's hue and saturation at full value.
Image flattenColors(const Image& image);

}  // namespace Oru
