#include "effects/smoothing/selective_median.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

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

// The bands of the first median and the deviation.
Bands rankBands(const Blur& blur, int height) {
  return Bands::perWorker().forHalo(height, blur.radius);
}

// Each step is done for all planes before the next one starts.
std::vector<Plane> blurPlanes(const Blur& blur, Bands bands, std::span<const Plane> planes,
                              const Afterwards& afterwards = {}) {
  const auto count = static_cast<int>(planes.size());
  const int height = planes[0].rows();
  std::vector<Plane> smooth(count);
  std::vector<FloatPlane> weights(count);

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
  // The three channels of a colour image have their bands before the strength is looked at.
  const bool bandsFirst = perChannel && image.isRgb();
  Bands bands = bandsFirst ? rankBands(blur, image.height) : Bands{};
  if (!(blur.strength > 0)) return image.isRgb() ? image : toLuma601Image(image);
  if (!bandsFirst) bands = rankBands(blur, image.height);
  if (perChannel || image.bands == 1) {
    return imageOfChannels(blurPlanes(blur, bands, image.channels()));
  }

  const Plane luma = luma709Plane(image);
  if (!image.isRgb()) return imageOfChannels(blurPlanes(blur, bands, {&luma, 1}));
  Image result("RGB", image.width, image.height);
  blurPlanes(blur, bands, {&luma, 1}, [&](const Plane& blurred, Rows rows) {
    replaceLumaInRows(image, luma, blurred, rows, result);
  });
  return result;
}

auto reading(const DeviationRanges* ranges) {
  return [=](int c, const FloatPlane& deviation) { return storedOrOwnRange(ranges[c], deviation); };
}

// The ranges reach `out` together, as soon as the last of them is measured: a blur that stops
// before its weights leaves them as they were, and one that stops after them has written them.
// Ranges of channels that are not there are 0.
template <std::size_t kCount>
Image measure(std::span<DeviationRanges, kCount> out, int radius, int smoothRadius,
              const Image& image, float strength, bool perChannel) {
  std::array<DeviationRanges, kCount> measured{};
  const int last = static_cast<int>((perChannel ? image.channels().size() : 1) - 1);
  const auto writing = [&](int c, const FloatPlane& deviation) {
    measured[c] = ownRange(deviation);
    if (c == last) std::ranges::copy(measured, out.begin());
    return measured[c];
  };
  return blurImage({radius, smoothRadius, strength, writing}, image, perChannel);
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
  return measure(std::span<DeviationRanges, 1>(&range, 1), radius, smoothRadius, image, strength,
                 false);
}

Image measureSelectiveMedianRgb(ChannelRanges& ranges, int radius, int smoothRadius,
                                const Image& image, float strength) {
  return measure(std::span(ranges), radius, smoothRadius, image, strength, true);
}

}  // namespace Oru
