#pragma once

#include <array>
#include <cfloat>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "image/plane.h"

namespace Oru {

// A mode names an image's layout. The table is constant, so calls may overlap freely.
using Mode = std::string_view;
inline constexpr std::array<std::pair<Mode, int>, 6> modeTable{
    {{"1", 1}, {"L", 1}, {"RGB", 3}, {"RGBA", 4}, {"HSV", 3}, {"F", 1}}};

bool isKnownMode(Mode mode);
// Throws Oru::Exception for an unknown mode.
int bandCount(Mode mode);

// What 8-bit and float images share. An image owns its planes: a copy is deep, a move is free.
template <class Sample, class Self>
class ImageRecord {
 public:
  using PlaneType = BasicPlane<Sample>;
  static constexpr int bitsPerSample = 8 * sizeof(Sample);

  // Blank: the samples are uninitialised.
  ImageRecord(Mode imageMode, int cols, int rows)
      : ImageRecord(imageMode, makePlanes(imageMode, [&](int) { return PlaneType(rows, cols); })) {}

  // Plane b is filled with fill[b].
  ImageRecord(Mode imageMode, int cols, int rows, std::span<const Sample> fill)
      : ImageRecord(imageMode, makePlanes(imageMode, [&](int b) {
                      return PlaneType::filled(rows, cols, fill[b]);
                    })) {}

  // Takes over the planes that nobody else holds, and copies the others.
  ImageRecord(Mode imageMode, std::vector<PlaneType> given) {
    for (PlaneType& plane : given) {
      if (!plane.isSoleOwner()) plane = plane.copy();
    }
    hold(imageMode, std::move(given));
  }

  ImageRecord(Mode imageMode, PlaneType only)
      : ImageRecord(imageMode,
                    makePlanes(imageMode, [&](int) { return std::exchange(only, {}); })) {}

  // The one exception to ownership: an image over planes that stay somebody else's.
  static Self viewOf(Mode imageMode, std::vector<PlaneType> given) {
    Self view(imageMode, 0, 0);
    view.hold(imageMode, std::move(given));
    return view;
  }

  ImageRecord(const ImageRecord& other) : ImageRecord(other.mode, other.planes) {}
  ImageRecord(ImageRecord&&) noexcept = default;
  ImageRecord& operator=(ImageRecord&&) noexcept = default;

  // One single-band image for each plane. The planes of a temporary are moved, not copied.
  std::vector<Self> split() const& { return ImageRecord(*this).split(); }
  std::vector<Self> split() && {
    std::vector<Self> pieces;
    for (PlaneType& plane : planes) pieces.emplace_back(mode == "1" ? "1" : "L", std::move(plane));
    return pieces;
  }

  std::vector<PlaneType> planes;
  int width = 0;
  int height = 0;
  int pixelCount = 0;
  int bands = 0;
  Mode mode;  // always a key of modeTable

 private:
  static std::vector<PlaneType> makePlanes(Mode imageMode, auto make) {
    std::vector<PlaneType> made(bandCount(imageMode));
    for (int b = 0; b < std::ssize(made); ++b) made[b] = make(b);
    return made;
  }

  void hold(Mode imageMode, std::vector<PlaneType> given) {
    bands = bandCount(imageMode);
    mode = std::ranges::find(modeTable, imageMode, &std::pair<Mode, int>::first)->first;
    planes = std::move(given);
    width = planes[0].cols();
    height = planes[0].rows();
    pixelCount = planes[0].area();
  }
};

enum class Resampling { Nearest = 0, Bilinear = 100, Bicubic = 101 };

// Columns x0 to x1 - 1 of rows y0 to y1 - 1.
struct Rect {
  int x0, y0, x1, y1;
};

// xo = a0 + a1 x + a2 y and yo = a3 + a4 x + a5 y.
using AffineCoefficients = std::array<float, 6>;

// Writes the source position of a destination offset; returns 0 when there is none.
using CoordinateMap = int (*)(float* xo, float* yo, int x, int y, const void* data);

// The CoordinateMap whose data are AffineCoefficients.
int affineMap(float* xo, float* yo, int x, int y, const void* data);

class Image : public ImageRecord<std::uint8_t, Image> {
 public:
  static constexpr std::uint8_t minValue = 0;
  static constexpr std::uint8_t maxValue = 255;
  static constexpr std::uint8_t midValue = 127;

  using ImageRecord::ImageRecord;

  bool isRgb() const { return mode == "RGB"; }

  // The planes that effects work on: all three of an "RGB" image, otherwise the first.
  std::span<const Plane> channels() const { return {planes.data(), isRgb() ? 3U : 1U}; }

  // Pixel (x, y) samples the source at (x, y) times the ratio of the sizes.
  Image resize(std::int64_t cols, std::int64_t rows, Resampling filter) const;

  // Counter-clockwise about the centre, on black. There is no nearest-neighbour rotation.
  std::optional<Image> rotate(float degrees, Resampling filter) const;

  // Write the source's value at (xin, yin) into pixel (x, y), or return 0 when that is outside it.
  // A pixel's sample sits at its centre, half a unit from its corner.
  static int sampleBilinear(const Image& source, Image& target, int x, int y, float xin, float yin);
  static int sampleBicubic(const Image& source, Image& target, int x, int y, float xin, float yin);

  // Fill `area` of the target from the source; with `fill`, pixels that have no source become 0.
  // Return 0, or -1 without writing when the modes differ.
  static int genericTransform(const Image& source, Image& target, Rect area, CoordinateMap map,
                              Resampling filter, const void* data, bool fill);
  static int scaleAffineNearest(const Image& source, Image& target, Rect area,
                                const AffineCoefficients& a, bool fill);
};

// "HSV" is the mode of any three float planes: HSV, Y'CbCr or RGB.
class FloatImage : public ImageRecord<float, FloatImage> {
 public:
  static constexpr float minValue = FLT_MIN;
  static constexpr float maxValue = FLT_MAX;
  static constexpr float midValue = FLT_MAX / 2;

  using ImageRecord::ImageRecord;
};

// An "RGB" image of three planes or an "L" image of one.
Image imageOfChannels(std::vector<Plane> channels);

// The image of makeChannel(0) to makeChannel(count - 1), each a Plane or a formula.
template <class MakeChannel>
Image imageOfChannels(std::size_t count, MakeChannel makeChannel) {
  std::vector<Plane> channels(count);
  for (std::size_t c = 0; c < count; ++c) channels[c] = makeChannel(c);
  return imageOfChannels(std::move(channels));
}

// The image of transform(channel) for each of an image's channels.
template <class Transform>
Image mapChannels(const Image& image, Transform transform) {
  return imageOfChannels(image.channels().size(),
                         [&](std::size_t c) { return transform(image.planes[c]); });
}

}  // namespace Oru
