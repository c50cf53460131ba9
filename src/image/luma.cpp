#include "image/luma.h"

#include "image/formulas.h"

namespace Oru {
namespace {

auto lumaEval(const auto& image, LumaWeights k) {
  const auto& planes = image.planes;
  return weightedSum3F32Eval(planes[0], k.red, planes[1], k.green, planes[2], k.blue);
}

Plane lumaPlane(const Image& image, LumaWeights weights) {
  if (image.bands == 1) return image.planes[0].copy();
  return roundToU8Eval(lumaEval(image, weights));
}

FloatPlane lumaPlane(const FloatImage& image, LumaWeights weights) {
  if (image.mode != "HSV") return image.planes[0].copy();
  return lumaEval(image, weights);
}

// Bytes differ by at most 255, so at most one of the two pulls applies and one rounding serves.
template <class AnyImage, class AnyPlane, class Store>
AnyImage shiftChannels(const AnyImage& image, Mode mode, const AnyPlane& oldLuma,
                       const AnyPlane& newLuma, Store store) {
  AnyImage result(mode, image.width, image.height);
  const std::array in{image.planes[0].data(), image.planes[1].data(), image.planes[2].data()};
  const std::array out{result.planes[0].data(), result.planes[1].data(), result.planes[2].data()};

  forEachIndex(image.pixelCount, [=, before = oldLuma.data(), after = newLuma.data()](auto i) {
    const float luma = after[i];
    const float change = luma - before[i];
    const float red = change + in[0][i], green = change + in[1][i], blue = change + in[2][i];
    const float lowest = std::min(std::min(red, green), blue);
    const float highest = std::max(std::max(red, green), blue);
    const float pullUp = 1.0f / (luma - lowest);
    const float pullDown = 1.0f / (highest - luma);

    const auto fit = [&](float c) {
      c = lowest < 0.0f ? ((c - luma) * luma) * pullUp + luma : c;
      return store(highest > kWhite ? ((c - luma) * (kWhite - luma)) * pullDown + luma : c);
    };
    out[0][i] = fit(red);
    out[1][i] = fit(green);
    out[2][i] = fit(blue);
  });
  return result;
}

}  // namespace

Plane luma601Plane(const Image& image) { return lumaPlane(image, kBt601); }
Plane luma709Plane(const Image& image) { return lumaPlane(image, kBt709); }
FloatPlane luma709PlaneF(const FloatImage& image) { return lumaPlane(image, kBt709); }
Image toLuma601Image(const Image& image) { return {"L", luma601Plane(image)}; }
FloatImage toLuma601ImageF(const FloatImage& image) { return {"F", lumaPlane(image, kBt601)}; }

Plane maxChannelPlane(const Image& image) {
  if (image.bands == 1) return image.planes[0].copy();
  return maxSelectU8Eval(maxSelectU8Eval(image.planes[0], image.planes[1]), image.planes[2]);
}

Image maxChannelImage(const Image& image) { return {"L", maxChannelPlane(image)}; }

Image replaceLuma(const Image& image, const Plane& oldLuma, const Plane& newLuma) {
  return shiftChannels(image, "RGB", oldLuma, newLuma, [](float c) { return roundToU8Eval(c); });
}

FloatImage replaceLumaF(const FloatImage& image, const FloatPlane& oldLuma,
                        const FloatPlane& newLuma) {
  return shiftChannels(image, "HSV", oldLuma, newLuma, [](float c) { return c; });
}

}  // namespace Oru
