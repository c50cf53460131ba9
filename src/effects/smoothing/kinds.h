// Each smoothing kind, run from its settings block.
#pragma once

#include "effects/settings.h"
#include "image/image.h"

namespace Oru {

// The type of the settings block picks the overload at compile time, so a new kind of smoothing
// needs its own block type and its own overload here.
Image applyEffect(const SigmaMedianSettings& block, const Image& image);
Image applyEffect(const MorphSmoothSettings& block, const Image& image);
Image applyEffect(const RankSmoothSettings& block, const Image& image);
Image applyEffect(const ToleranceModeSettings& block, const Image& image);
Image applyEffect(const ModeSmoothSettings& block, const Image& image);
Image applyEffect(const MedianSmoothSettings& block, const Image& image);

}  // namespace Oru
