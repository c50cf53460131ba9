/*
 * Converts between RGB bytes and float hue, saturation and value, and uses both directions to give
 * an image a new value channel. That round trip works strip by strip: each strip of rows is viewed
 * in place, converted to HSV, joined with the matching rows of the new value and written to the
 * same rows of the result.
 */
#include "image/hsv.h"

#include "image/formulas.h"

namespace Oru {
namespace {

constexpr float kDegreesPerSector = 60.0f;
constexpr float kFullTurn = 360.0f;

// The float planes of a round trip are made for a strip of about this many pixels at a time, so
// that they stay in the cache.
constexpr int kStripPixels = 1 << 14;

}  // namespace

FloatImage rgbToHsv(const Image& image) {
  FloatImage hsv("HSV", image.width, image.height);
  const std::array in{image.planes[0].data(), image.planes[1].data(), image.planes[2].data()};
  const std::array out{hsv.planes[0].data(), hsv.planes[1].data(), hsv.planes[2].data()};

  forEachIndex(image.pixelCount, [=](auto i) {
    const float red = in[0][i], green = in[1][i], blue = in[2][i];
    const float value = std::max(std::max(red, green), blue);
    const float chroma = value - std::min(std::min(red, green), blue);
    // Ties go to red, then green. The sector below must test in the same order, or the tilt would
    // be paired with the wrong offset.
    const float tilt = value == red ? green - blue : value == green ? blue - red : red - green;
    const float sector = value == red ? 0.0f : value == green ? 2.0f : 4.0f;
    // For a grey pixel this is 0 / 0; the chroma test below discards the NaN.
    const float hue = (divConstF32Eval(tilt, kWhite) / divConstF32Eval(chroma, kWhite) + sector) *
                      kDegreesPerSector;
    // Red as the maximum with more blue than green gives a negative hue: (255, 0, 128) gives about
    // -30, stored as 330.
    out[0][i] = chroma == 0.0f ? 0.0f : hue < 0.0f ? hue + kFullTurn : hue;
    // A black pixel has no chroma either, so value is never 0 in this division.
    out[1][i] = chroma == 0.0f ? 0.0f : chroma / value;
    out[2][i] = value;
  });
  return hsv;
}

Image hsvToRgb(const FloatImage& hue, const FloatImage& saturation, const FloatImage& value) {
  Image rgb("RGB", hue.width, hue.height);
  const std::array in{hue.planes[0].data(), saturation.planes[0].data(), value.planes[0].data()};
  const std::array out{rgb.planes[0].data(), rgb.planes[1].data(), rgb.planes[2].data()};

  forEachIndex(rgb.pixelCount, [=](auto i) {
    const float s = in[1][i], v = in[2][i];
    // A full turn is the same red as 0. Left alone it would be sector 6, which falls through to
    // the last case below and gives magenta.
    const float h = in[0][i] == kFullTurn ? 0.0f : divConstF32Eval(in[0][i], kDegreesPerSector);
    const float sector = std::floor(h);
    const float f = h - sector;
    const float low = (1.0f - s) * v;
    const float falling = (1.0f - s * f) * v;
    const float rising = ((f - 1.0f) * s + 1.0f) * v;

    // Takes one channel's value for sectors 0 to 5 in order. The last one also serves any sector
    // that matches none of the tests.
    const auto bySector = [sector](float c0, float c1, float c2, float c3, float c4, float other) {
      other = sector == 0.0f ? c0 : other;
      other = sector == 1.0f ? c1 : other;
      other = sector == 2.0f ? c2 : other;
      other = sector == 3.0f ? c3 : other;
      return roundToU8Eval(sector == 4.0f ? c4 : other);
    };
    // Hue 90 with s = 1 and v = 200 lies halfway through sector 1: red is falling at 100, green is
    // 200 and blue is 0.
    out[0][i] = bySector(v, falling, low, low, rising, v);
    out[1][i] = bySector(rising, v, v, falling, low, low);
    out[2][i] = bySector(low, low, rising, v, v, falling);
  });
  return rgb;
}

Image replaceValue(const Image& image, const FloatPlane& value) {
  if (!image.isRgb()) return {"L", roundToU8Eval(value)};

  Image result("RGB", image.width, image.height);
  // The 1 gives small images a strip, and the height limit keeps every strip at least one row
  // high. A 1000 by 1000 image makes 62 strips of 16 rows, the last with 24.
  const int strips = std::min(image.pixelCount / kStripPixels + 1, image.height);
  for (int strip = 0; strip < strips; ++strip) {
    const Rows rows = Span::part(strip, strips, image.height);
    const auto& in = image.planes;
    // hsvToRgb reads only first planes, hence the split into single-band images. The old value in
    // hsv[2] goes unused.
    const auto hsv =
        rgbToHsv(Image::viewOf("RGB", {in[0].band(rows), in[1].band(rows), in[2].band(rows)}))
            .split();
    const Image rgb = hsvToRgb(hsv[0], hsv[1], FloatImage::viewOf("L", {value.band(rows)}));
    for (int c = 0; c < 3; ++c) result.planes[c].band(rows).assign(rgb.planes[c]);
  }
  return result;
}

}  // namespace Oru
