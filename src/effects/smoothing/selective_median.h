// The selective median blur. Each pixel is blended between the median of `smoothRadius` and itself,
// by a weight that grows with the deviation within `radius`: flat areas take the median, edges and
// texture stay. Unless `strength` is above 0 the result is a copy.
//
// Luma filters the BT.709 luma with one range; Rgb filters each channel with its own.
#pragma once

#include "effects/analysis_results.h"
#include "image/image.h"

namespace Oru {

Image selectiveMedianLuma(DeviationRanges range, int radius, int smoothRadius, const Image& image,
                          float strength);
Image selectiveMedianRgb(const ChannelRanges& ranges, int radius, int smoothRadius,
                         const Image& image, float strength);

// The same with the frame's own ranges. They are stored together when the last of them is
// measured, as the weights are made: a call that stops or fails before its weights, or has no blur,
// leaves them as they were, and one that stops or fails after its weights has written them.
Image measureSelectiveMedianLuma(DeviationRanges& range, int radius, int smoothRadius,
                                 const Image& image, float strength);
Image measureSelectiveMedianRgb(ChannelRanges& ranges, int radius, int smoothRadius,
                                const Image& image, float strength);

}  // namespace Oru
