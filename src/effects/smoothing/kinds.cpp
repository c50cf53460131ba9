/*
 * Maps each settings block to its smoothing filter: picks the variant, fixes the pass count where
 * the block has none, and rescales the user-side values to the filter's own scale.
 */
#include "effects/smoothing/kinds.h"

#include "effects/smoothing/growing_passes.h"
#include "effects/smoothing/mode_smooth.h"
#include "effects/smoothing/morph_smooth.h"
#include "effects/smoothing/rank_smooth.h"
#include "image/saturating.h"

namespace Oru {

Image applyEffect(const SigmaMedianSettings& block, const Image& image) {
  constexpr int kPasses = 8;
  // Both variants take the same arguments, so a new window shape would fall to the separable one.
  const auto smooth =
      block.windowShape == kSquareWindow ? sigmaMedianLuma : sigmaMedianLumaSeparable;
  return smooth(block.radius, block.threshold, kPasses, image, block.amount);
}

Image applyEffect(const MorphSmoothSettings& block, const Image& image) {
  // A balance of 0.4 becomes about 0, 0.6 about 1, and 0.5 an even mix. The sign of the amount is
  // flipped: -1 keeps the full result.
  return morphSmooth(block.radius, image, 5.0f * block.balance - 2.0f, -block.amount);
}

Image applyEffect(const RankSmoothSettings& block, const Image& image) {
  const auto smooth = block.highQuality == 1 ? rankSmoothLumaSupersampled : rankSmoothLuma;
  // Sharpen 0 and detail 0 both become 1, the value that changes nothing.
  return smooth(block.radius, image, 10.0f * block.sharpen + 1.0f, 1.0f + block.detail);
}

Image applyEffect(const ToleranceModeSettings& block, const Image& image) {
  return toleranceModeSmooth(toleranceModeRadius(block), block.tolerance, block.iterations, image,
                             block.amount);
}

Image applyEffect(const ModeSmoothSettings& block, const Image& image) {
  constexpr int kPasses = 4;
  return modeSmooth(block.radius, kPasses, image, block.amount);
}

Image applyEffect(const MedianSmoothSettings& block, const Image& image) {
  const auto smooth = block.supersample == 1 ? medianSmoothSupersampled : medianSmooth;
  // A preRadius of 0 still gives a median of radius 2.
  return smooth(saturatingAdd(block.preRadius, 2), block.radius, image, block.sharpen + 1.0f,
                1.0f + block.detail);
}

}  // namespace Oru
