// The two ways to lighten a frame: a white point in gamma space, and a self-weighted mix.
#pragma once

#include "effects/analysis_results.h"
#include "image/image.h"

namespace Oru {

// How a `lighten` setting uses the white point: it fades in at a fixed gamma, and once it is fully
// in, the gamma falls to 1.
struct WhitePointRule {
  float gamma;
  float weight;  // of the lightened frame

  static WhitePointRule ofLightenStage(float lighten);
  static WhitePointRule ofColorClasses(float lighten);
};

// The tone of the brightest channel of the red-dominant pixels, under gamma g.
ToneStats gammaSelectionStats(const Image& image, float g);

// Under gamma g, stretches the value so that one spread below the centre tone becomes white.
Image whitePointInGamma(const Image& image, ToneStats stats, float g);

Image lightenByWhitePoint(const Image& image, ToneStats stats, WhitePointRule rule);
Image lightenByMix(const Image& image, float lighten);

}  // namespace Oru
