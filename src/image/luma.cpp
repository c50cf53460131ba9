/*
 * Reduces images to one brightness plane, by weighted sum or by maximum, and puts a changed luma
 * back into a colour image. Putting it back adds the luma difference equally to the three
 * channels, then shrinks their distances from the new luma if one left 0..255. The caller supplies
 * both luma planes, and the old one should come from the same image for the shift to be
 * meaningful.
 */
#include "image/luma.h"

#include "image/formulas.h"

namespace Oru {
namespace {

auto lumaEval(const auto& image, LumaWeights k) {
  const auto& planes = image.planes;
  return weightedSum3F32Eval(planes[0], k.red, planes[1], k.green, planes[2], k.blue);
}

Plane lumaPlane(const Image& image, LumaWeights weights) {
  // A single band already serves as the luma, so the weights are not used.
  if (image.bands == 1) return image.planes[0].copy();
  return roundToU8Eval(lumaEval(image, weights));
}

FloatPlane lumaPlane(const FloatImage& image, LumaWeights weights) {
  // The float version goes by mode: anything but "HSV" yields its first plane.
  if (image.mode != "HSV") return image.planes[0].copy();
  return lumaEval(image, weights);
}

// A colour moved by a change of luma, not yet fitted into 0..255.
struct ShiftedColor {
  // The initialisers build on one another, so the members must stay declared in this order: luma,
  // channels, lowest, highest.
  ShiftedColor(const auto& planes, std::ptrdiff_t i, float oldLuma, float newLuma)
      : luma(newLuma),
        channels{(luma - oldLuma) + planes[0][i], (luma - oldLuma) + planes[1][i],
                 (luma - oldLuma) + planes[2][i]},
        lowest(std::min(std::min(channels[0], channels[1]), channels[2])),
        highest(std::max(std::max(channels[0], channels[1]), channels[2])) {}

  // If `needed`, scales the distances from the luma so that one of `excess` becomes `room`.
  void pull(bool needed, float room, float excess) {
    // The excess may be 0 when no pull is needed; k is then not finite, but the loop leaves the
    // channels as they are.
    const float k = 1.0f / excess;
    // With luma 50 and a lowest channel of -10, room is 50 and excess 60: -10 becomes 0 and 110
    // becomes 100. One common factor keeps the proportions between the channels' distances.
    for (float& c : channels) c = needed ? ((c - luma) * room) * k + luma : c;
  }

  float luma;
  std::array<float, 3> channels;
  float lowest;
  float highest;
};

auto rowOfEach(auto& image, int y) {
  return std::array{image.planes[0].row(y), image.planes[1].row(y), image.planes[2].row(y)};
}

}  // namespace

Plane luma601Plane(const Image& image) { return lumaPlane(image, kBt601); }
Plane luma709Plane(const Image& image) { return lumaPlane(image, kBt709); }
FloatPlane luma709PlaneF(const FloatImage& image) { return lumaPlane(image, kBt709); }
Image toLuma601Image(const Image& image) { return {"L", luma601Plane(image)}; }
FloatImage toLuma601ImageF(const FloatImage& image) { return {"F", lumaPlane(image, kBt601)}; }

// With more than one band, the first three planes count and a fourth is ignored.
Plane maxChannelPlane(const Image& image) {
  if (image.bands == 1) return image.planes[0].copy();
  return maxSelectU8Eval(maxSelectU8Eval(image.planes[0], image.planes[1]), image.planes[2]);
}

Image maxChannelImage(const Image& image) { return {"L", maxChannelPlane(image)}; }

// Touches only the given rows of the result, which must already have the image's size, so separate
// row ranges can be filled by separate calls.
void replaceLumaInRows(const Image& image, const Plane& oldLuma, const Plane& newLuma, Rows rows,
                       Image& result) {
  // The rows are treated as one continuous run, with i counted from the start of the first row.
  forEachIndex(rows.count() * image.width,
               [in = rowOfEach(image, rows.first), out = rowOfEach(result, rows.first),
                before = oldLuma.row(rows.first), after = newLuma.row(rows.first)](auto i) {
                 ShiftedColor color(in, i, before[i], after[i]);
                 // Bytes differ by at most 255, so a colour can leave the range on one side only.
                 const bool low = color.lowest < 0.0f;
                 color.pull(low | (color.highest > kWhite), low ? color.luma : kWhite - color.luma,
                            low ? color.luma - color.lowest : color.highest - color.luma);
                 // The cast has no clamp of its own and relies on the pull. The added half also
                 // absorbs a tiny negative rounding error, and 255.5 still truncates to 255.
                 for (int c = 0; c < 3; ++c)
                   out[c][i] = static_cast<std::uint8_t>(color.channels[c] + kRounding);
               });
}

Image replaceLuma(const Image& image, const Plane& oldLuma, const Plane& newLuma) {
  Image result("RGB", image.width, image.height);
  replaceLumaInRows(image, oldLuma, newLuma, {0, image.height}, result);
  return result;
}

FloatImage replaceLumaF(const FloatImage& image, const FloatPlane& oldLuma,
                        const FloatPlane& newLuma) {
  FloatImage result("HSV", image.width, image.height);
  forEachIndex(image.pixelCount, [in = rowOfEach(image, 0), out = rowOfEach(result, 0),
                                  before = oldLuma.data(), after = newLuma.data()](auto i) {
    ShiftedColor color(in, i, before[i], after[i]);
    color.pull(color.lowest < 0.0f, color.luma, color.luma - color.lowest);
    // With only the top out of range, luma 200 and a highest channel of 310 give room 55 and
    // excess 110, so the distances halve and 310 becomes 255.
    color.pull(color.highest > kWhite, kWhite - color.luma, color.highest - color.luma);
    // Stored without rounding, so fractions survive into later float stages.
    for (int c = 0; c < 3; ++c) out[c][i] = color.channels[c];
  });
  return result;
}

}  // namespace Oru
