/*
 * Turns a blur stage's settings into a single filter call, and tells how far that call reads
 * around a pixel. Applying works with the ranges it is given, while measuring sends just the
 * selective median to variants that write the ranges and hands the sigma methods back to applying,
 * which leaves the ranges as they were. The reach follows the same method and window shape, so a
 * change to a pass count there has to be carried over to it.
 */
#include "effects/smoothing/blur_stage.h"

#include "effects/smoothing/selective_median.h"
#include "effects/smoothing/sigma_blur.h"

namespace Oru {

Image applyBlurStage(const BlurStage& stage, const Image& image, const ChannelRanges& ranges,
                     bool perChannel) {
  const auto run = [&](SigmaBlur luma, SigmaBlur rgb, int passes) {
    // Both candidates share one signature, so the luma or RGB choice is made here once and the
    // cases differ only in window and pass count.
    return (perChannel ? rgb : luma)(stage.sigmaRadius, stage.sigmaThreshold, passes, image);
  };
  const bool square = stage.windowShape == kSquareWindow;
  switch (stage.method) {
    case BlurMethod::SigmaMeanRef:
      return square ? run(sigmaBlur2DRefLuma, sigmaBlur2DRefRgb, 3)
                    : run(sigmaBlur1DRefLuma, sigmaBlur1DRefRgb, 4);
    case BlurMethod::SigmaMeanSelf:
      return square ? run(sigmaBlur2DLuma, sigmaBlur2DRgb, 2)
                    : run(sigmaBlur1DLuma, sigmaBlur1DRgb, 2);
    case BlurMethod::SelectiveMedian:
      return perChannel ? selectiveMedianRgb(ranges, stage.radius, stage.smoothRadius, image,
                                             stage.strength)
                        : selectiveMedianLuma(ranges[0], stage.radius, stage.smoothRadius, image,
                                              stage.strength);
  }
  return image;
}

Image measureBlurStage(const BlurStage& stage, const Image& image, ChannelRanges& ranges,
                       bool perChannel) {
  if (stage.method != BlurMethod::SelectiveMedian) {
    return applyBlurStage(stage, image, ranges, perChannel);
  }
  return perChannel ? measureSelectiveMedianRgb(ranges, stage.radius, stage.smoothRadius, image,
                                                stage.strength)
                    : measureSelectiveMedianLuma(ranges[0], stage.radius, stage.smoothRadius, image,
                                                 stage.strength);
}

std::int64_t blurStageReach(const BlurStage& stage) {
  // Widened to 64 bits before the multiplications, so a large radius can't overflow an int. Radius
  // 2 gives 12 or 20 for the first sigma method, and 9 or 10 for the second.
  const std::int64_t radius = stage.sigmaRadius;
  const bool square = stage.windowShape == kSquareWindow;
  switch (stage.method) {
    case BlurMethod::SigmaMeanRef:
      return square ? 4 * radius + 4 : 4 * radius + 12;
    case BlurMethod::SigmaMeanSelf:
      return square ? 3 * radius + 3 : 2 * radius + 6;
    case BlurMethod::SelectiveMedian:
      // The larger radius is enough, not the sum, because both medians read the input and not each
      // other's result.
      return stage.strength > 0 ? std::max(stage.radius, stage.smoothRadius) : 0;
  }
  return 0;
}

}  // namespace Oru
