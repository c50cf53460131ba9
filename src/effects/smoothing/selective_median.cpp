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

// What else to do with rows as soon as they are blurred, while they are still on their worker.
using Afterwards = std::function<void(const Plane& blurred, Rows)>;

struct SmoothAndMixBandParams {
  const Blur& blur;
  const Plane& input;
  const FloatPlane& weight;
  Plane& smooth;  // comes in as the first median
  const Afterwards& afterwards;
};

void smoothAndMixBandWorker(const SmoothAndMixBandParams& params, Rows rows) {
  if (params.blur.smoothRadius != params.blur.radius) {
    medianBandWorker({params.blur.smoothRadius, params.input, params.smooth}, rows);
  }
  Plane smooth = params.smooth.band(rows);
  smooth.assign(weightMixU8Eval(smooth, params.weight.band(rows), params.input.band(rows)));
  if (params.afterwards) params.afterwards(params.smooth, rows);
}

// Each step is done for all planes before the next one starts.
std::vector<Plane> blurPlanes(const Blur& blur, std::span<const Plane> planes,
                              const Afterwards& afterwards = {}) {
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

  bands = blur.smoothRadius == blur.radius ? Bands{}
                                           : Bands::perWorker().forHalo(height, blur.smoothRadius);
  for (int c = 0; c < count; ++c) {
    runBands(bands, height, smoothAndMixBandWorker,
             {blur, planes[c], weights[c], smooth[c], afterwards});
  }
  return smooth;
}

Image blurImage(const Blur& blur, const Image& image, bool perChannel) {
  hostAbortCheck();
  if (!(blur.strength > 0)) return image.isRgb() ? image : toLuma601Image(image);
  if (perChannel || image.bands == 1) return imageOfChannels(blurPlanes(blur, image.channels()));

  const Plane luma = luma709Plane(image);
  if (!image.isRgb()) return imageOfChannels(blurPlanes(blur, {&luma, 1}));
  Image result("RGB", image.width, image.height);
  blurPlanes(blur, {&luma, 1}, [&](const Plane& blurred, Rows rows) {
    replaceLumaInRows(image, luma, blurred, rows, result);
  });
  return result;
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
