#include "effects/smoothing/selective_median.h"

#include <functional>

#include "effects/smoothing/deviation_weight.h"
#include "filters/median.h"
#include "image/luma.h"

namespace Oru {
namespace {

struct Blur {
  int radius;
  int smoothRadius;
  float strength;
  std::function<DeviationRanges(int channel, const FloatPlane& deviation)> rangeOf;
};

// Each step is done for all planes before the next one starts.
std::vector<Plane> blurPlanes(const Blur& blur, std::span<const Plane> planes) {
  const auto count = static_cast<int>(planes.size());
  const int height = planes[0].rows();
  std::vector<Plane> smooth(count);
  std::vector<FloatPlane> weights(count);

  Bands bands = Bands::perWorker().forHalo(height, blur.radius);
  for (int c = 0; c < count; ++c) smooth[c] = medianFilter(blur.radius, planes[c], bands);
  hostAbortCheck();

  for (int c = 0; c < count; ++c) {
    weights[c] = localDeviationSquare(blur.radius, planes[c], smooth[c], bands);
  }
  hostAbortCheck();

  bands = Bands::perWorker();
  for (int c = 0; c < count; ++c) {
    turnIntoWeights(weights[c], blur.radius, blur.rangeOf(c, weights[c]), blur.strength, bands);
  }
  hostAbortCheck();

  if (blur.smoothRadius != blur.radius) {
    bands = Bands::perWorker().forHalo(height, blur.smoothRadius);
    for (int c = 0; c < count; ++c) smooth[c] = medianFilter(blur.smoothRadius, planes[c], bands);
  }
  for (int c = 0; c < count; ++c)
    smooth[c].assign(weightMixU8Eval(smooth[c], weights[c], planes[c]));
  return smooth;
}

Image blurImage(const Blur& blur, const Image& image, bool perChannel) {
  hostAbortCheck();
  if (!(blur.strength > 0)) return image.isRgb() ? image : toLuma601Image(image);
  if (perChannel) return imageOfChannels(blurPlanes(blur, image.channels()));

  const auto blurLuma = [&](const Plane& luma) {
    return std::move(blurPlanes(blur, {&luma, 1})[0]);
  };
  return image.mode == "RGBA" ? Image("L", blurLuma(luma709Plane(image)))
                              : filterLuma(image, blurLuma);
}

auto reading(const DeviationRanges* ranges) {
  return [=](int c, const FloatPlane& deviation) { return storedOrOwnRange(ranges[c], deviation); };
}

auto writing(DeviationRanges* ranges) {
  return [=](int c, const FloatPlane& deviation) { return ranges[c] = ownRange(deviation); };
}

}  // namespace

Image selectiveMedianLuma(DeviationRanges range, int radius, int smoothRadius, const Image& image,
                          float strength) {
  return blurImage({radius, smoothRadius, strength, reading(&range)}, image, false);
}

Image selectiveMedianRgb(const ChannelRanges& ranges, int radius, int smoothRadius,
                         const Image& image, float strength) {
  return blurImage({radius, smoothRadius, strength, reading(ranges.data())}, image, true);
}

Image measureSelectiveMedianLuma(DeviationRanges& range, int radius, int smoothRadius,
                                 const Image& image, float strength) {
  return blurImage({radius, smoothRadius, strength, writing(&range)}, image, false);
}

Image measureSelectiveMedianRgb(ChannelRanges& ranges, int radius, int smoothRadius,
                                const Image& image, float strength) {
  if (strength > 0) ranges = {};
  return blurImage({radius, smoothRadius, strength, writing(ranges.data())}, image, true);
}

}  // namespace Oru
