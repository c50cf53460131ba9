/*
 * Builds each composite channel by channel from a per-sample rule and, where an opacity or amount
 * below 1 is given, blends the finished result with a base image. Ink brings a colour to byte
 * scale and sorts it into a kind, from which colorThroughMask decides whether the image needs
 * three channels first.
 */
#include "effects/stylise/composite.h"

#include "image/blends.h"
#include "image/compose.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/luma.h"

namespace Oru {

Ink::Ink(const RgbColor& color) : levels{color[0] * kWhite, color[1] * kWhite, color[2] * kWhite} {
  // The comparison is exact: (0.5, 0.5, 0.5) is Grey and (0, 0, 0) Black, but the slightest
  // difference between components makes a Color.
  const bool neutral = levels[0] == levels[1] && levels[0] == levels[2];
  kind = !neutral         ? LineColorKind::Color
         : levels[0] == 0 ? LineColorKind::Black
                          : LineColorKind::Grey;
}

Image toRgb(const Image& image) {
  return imageOfChannels(3, [&](std::size_t c) { return image.planes[image.isRgb() ? c : 0]; });
}

Image darkenComposite(const Image& image, const Image& layer, float opacity) {
  Image darkened = imageOfChannels(image.channels().size(), [&](std::size_t c) {
    return selectLessU8Eval(image.planes[c], layer.planes[layer.bands == 1 ? 0 : c]);
  });
  if (opacity < 1.0f) blendImages(image, darkened, opacity);
  return darkened;
}

Image multiplyComposite(const Image& image, const Plane& map, const Image& alt, float amount) {
  Image product =
      mapChannels(image, [&](const Plane& channel) { return multiplyPlanes8(channel, map); });
  // From 1 upward the product stands alone and `alt` is not read.
  if (amount < 1.0f) blendImages(alt, product, amount);
  return product;
}

Image tintThroughMask(const Image& image, const Image& mask, const Ink& ink) {
  return imageOfChannels(image.channels().size(), [&](std::size_t c) {
    // Ink has three levels, so the image may have at most three channels here.
    return maskMixToConst8(image.planes[c], mask.planes[0], ink.levels[c]);
  });
}

Image colorThroughMask(const Image& image, const Image& mask, const Ink& ink) {
  const bool gainsColor = !image.isRgb() && ink.kind == LineColorKind::Color;
  return gainsColor ? tintThroughMask(toRgb(image), mask, ink) : tintThroughMask(image, mask, ink);
}

Image applyTint(const TintSettings& tint, const Image& image) {
  std::array<std::uint8_t, 3> highlight{};
  std::ranges::transform(Ink(tint.highlight).levels, highlight.begin(),
                         [](float level) { return roundToU8Eval(level); });
  // The base is a flat sheet of the highlight, and brightness is the mask: 0 counts as ink and
  // gives the shadow, 255 leaves the highlight.
  return tintThroughMask(Image(image.mode, image.width, image.height, highlight),
                         maxChannelImage(image), Ink(tint.shadow));
}

Image flattenColors(const Image& image) {
  return replaceValue(image, FloatPlane::filled(image.height, image.width, kWhite));
}

}  // namespace Oru
