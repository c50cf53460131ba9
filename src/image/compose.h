// How a stage's result gets into the working image. All images of one call have the same size.
#pragma once

#include "image/image.h"

namespace Oru {

// A blank image of the model's mode.
Image makeImageLike(const Image& model, int rows, int cols);
FloatImage makeFloatImageLike(const FloatImage& model, int rows, int cols);

// The destination keeps its mode: it takes a source of the same mode, or one grey plane into all
// three. Any other pair of modes copies nothing.
void copyPixels(const Image& source, Image& destination);
void copyPixels(Image&& source, Image& destination);
void copyFloatPixels(const FloatImage& source, FloatImage& destination);

// b keeps `weight` of itself and takes the rest from a. Images of different modes are left alone.
void blendImages(const Image& a, Image& b, float weight);

}  // namespace Oru
