// Every pixel takes the typical brightness of its colour class: the class says which of red, green
// and blue lie above one threshold.
#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "effects/stylise/tone_stats.h"

namespace Oru {

enum class ColorClass : std::uint8_t { Black, Red, Green, Blue, Yellow, Magenta, Cyan, White };

// Each class's lower median of max(R, G, B), or 0 for a class without pixels. The rows are for
// thresholds of floor(t) + 0.5, + 2.5 and - 1.5.
using ColorClassTable = std::array<std::array<std::uint8_t, 8>, 3>;

// Follows the luma of the selected pixels, if they are at least a tenth of the frame.
float measureClassThreshold(float thresholdShift, const PixelSelection& selection,
                            const Image& frame);

// The first row, or all three. The table is cleared first, and each row is written when it is
// complete, so that a failure leaves the rest 0.
void measureColorClassMedians(ColorClassTable& table, const Image& frame, float t);
void measureColorClassMedians3(ColorClassTable& table, const Image& frame, float t);
void measureColorClassTable(ColorClassTable& table, const ColorClassSettings& block,
                            const Image& frame, float t);

// The frame with the medians as its value. The class borders are softened by a blur, or by a mean
// over the three thresholds.
Image applyColorClassMedians(const ColorClassTable& table, const Image& frame, float t);
Image applyColorClassMedians3(const ColorClassTable& table, const Image& frame, float t);

// The whole effect: the repainted frame darkens a lightened one. Without a table it measures its
// own.
Image applyEffect(const ColorClassSettings& block, const Image& frame, float lighten,
                  const AnalysisResults& values, const ColorClassTable* table);

}  // namespace Oru
