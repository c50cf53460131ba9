/*
 * Converts between RGB and BT.709 luma with two colour differences. Both directions work on a 0..1
 * scale and build formulas that are evaluated plane by plane in assign(). The way back recovers
 * red and blue from their differences first, because green is solved from the luma and those two.
 */
#include "image/ycbcr.h"

#include "image/luma.h"

namespace Oru {
namespace {

// Twice what the channel's own weight leaves of 1: 2 * (1 - 0.0722) = 1.8556. Pure blue has luma
// 0.0722, so its Cb is 0.9278 / 1.8556 = 0.5, the end of the range.
constexpr float kCbDivisor = 1.8556f;
constexpr float kCrDivisor = 1.5748f;

auto greenFromLumaF32Eval(const auto& luma, const auto& red, const auto& blue) {
  return ((luma - kBt709.red * red) - kBt709.blue * blue) / kBt709.green;
}

// The clamp comes before the conversion to bytes, as a changed luma can push a channel outside
// 0..255.
auto toLevelsEval(const auto& unit) {
  return roundToU8Eval(clampToLevelsEval(scaleF32Eval(unit, kWhite)));
}

}  // namespace

FloatImage rgbToYcbcr709(const Image& image) {
  const auto red = divConstF32Eval(image.planes[0], kWhite);
  const auto green = divConstF32Eval(image.planes[1], kWhite);
  const auto blue = divConstF32Eval(image.planes[2], kWhite);
  const auto luma = weightedSum3F32Eval(red, kBt709.red, green, kBt709.green, blue, kBt709.blue);

  // The mode serves as a three-plane float container; the planes hold Y', Cb and Cr in that order.
  FloatImage ycbcr("HSV", image.width, image.height);
  ycbcr.planes[0].assign(scaleOffsetF32Eval(luma, kWhite, kRounding));
  ycbcr.planes[1].assign(diffDivF32Eval(blue, luma, kCbDivisor));
  ycbcr.planes[2].assign(diffDivF32Eval(red, luma, kCrDivisor));
  return ycbcr;
}

Image ycbcr709ToRgb(const FloatImage& luma, const FloatImage& cb, const FloatImage& cr) {
  const auto y = divConstF32Eval(luma.planes[0], kWhite);
  const auto red = scaleAddF32Eval(cr.planes[0], kCrDivisor, y);
  const auto blue = scaleAddF32Eval(cb.planes[0], kCbDivisor, y);

  Image rgb("RGB", luma.width, luma.height);
  rgb.planes[0].assign(toLevelsEval(red));
  rgb.planes[1].assign(toLevelsEval(greenFromLumaF32Eval(y, red, blue)));
  rgb.planes[2].assign(toLevelsEval(blue));
  return rgb;
}

}  // namespace Oru
