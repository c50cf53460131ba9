#pragma once

#include <array>

#include "filters/deviation.h"

namespace Oru {

// A typical level of a plane, and the mean distance of its samples from that.
struct ToneStats {
  float centre = 0;
  float spread = 0;
};

// One range for each colour channel, or just the first for a single plane.
using ChannelRanges = std::array<DeviationRanges, 3>;

// What the analysis measures and the render reads back; whatever is not measured is 0. In this
// order, these are the 24 floats of the render's parameter array.
struct AnalysisResults {
  ToneStats selectedStats;      // of the brightest channel of the red-dominant pixels
  ToneStats selectedLumaStats;  // of their BT.601 luma
  ToneStats gammaStats;         // the first again, in the white point's gamma space
  float classThreshold = 0;
  float lumaDeviation = 0;
  ChannelRanges mainRanges{};
  ChannelRanges layerRanges{};
  DeviationRanges shadeRanges{};
  DeviationRanges shadeThresholdRanges{};
};

using AnalysisValues = std::array<float, 24>;
static_assert(sizeof(AnalysisResults) == sizeof(AnalysisValues));

}  // namespace Oru
