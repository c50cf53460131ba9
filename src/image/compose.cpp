/*
 * Brings pixels into an existing image plane by plane, with the pair of modes deciding whether
 * planes are matched one to one, spread from a single grey one, or left alone. A source that may
 * be consumed hands over its planes when the modes agree and is copied otherwise.
 */
#include "image/compose.h"

#include "image/formulas.h"

namespace Oru {
namespace {

template <class AnyImage>
void copyPlanes(const AnyImage& source, AnyImage& destination, Mode grey, Mode color) {
  // Spreading works from grey to colour only; a colour source for a grey destination returns at
  // the next line.
  const bool spreads = source.mode == grey && destination.mode == color;
  if (!spreads && source.mode != destination.mode) return;
  for (int b = 0; b < destination.bands; ++b) {
    destination.planes[b].assign(source.planes[spreads ? 0 : b]);
  }
}

}  // namespace

Image makeImageLike(const Image& model, int rows, int cols) { return {model.mode, cols, rows}; }

FloatImage makeFloatImageLike(const FloatImage& model, int rows, int cols) {
  return {model.mode, cols, rows};
}

void copyPixels(const Image& source, Image& destination) {
  copyPlanes(source, destination, "L", "RGB");
}

void copyPixels(Image&& source, Image& destination) {
  if (source.mode == destination.mode) {
    // This replaces the destination's planes instead of writing into them, so views of the old
    // planes do not see the new pixels.
    destination = std::move(source);
  } else {
    copyPixels(std::as_const(source), destination);
  }
}

void copyFloatPixels(const FloatImage& source, FloatImage& destination) {
  copyPlanes(source, destination, "F", "HSV");
}

void blendImages(const Image& a, Image& b, float weight) {
  if (a.mode != b.mode) return;
  for (int c = 0; c < b.bands; ++c) {
    // b is both input and target: a = 100, b = 200 and weight 0.25 give 125.
    b.planes[c].assign(fadeU8Eval(a.planes[c], b.planes[c], weight));
  }
}

}  // namespace Oru
