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

// The same with the frame's own ranges, which are stored once a blur is done. A call that stops or
// fails, or has no blur, leaves them as they were.
Image measureSelectiveMedianLuma(DeviationRanges& range, int radius, int smoothRadius,
                                 const Image& image, float strength);
Image measureSelectiveMedianRgb(ChannelRanges& ranges, int radius, int smoothRadius,
                                const Image& image, float strength);

}  // namespace Oru
