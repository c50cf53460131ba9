// The one blur dispatch, for the main blur and the layers' blurs alike. A method that is none of
// the three passes the image on.
#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "image/image.h"

namespace Oru {

Image applyBlurStage(const BlurStage& stage, const Image& image, const ChannelRanges& ranges,
                     bool perChannel);

// The same with the frame's own deviation ranges, which a selective median stores.
Image measureBlurStage(const BlurStage& stage, const Image& image, ChannelRanges& ranges,
                       bool perChannel);

// How far from a pixel the stage looks, in pixels.
std::int64_t blurStageReach(const BlurStage& stage);

}  // namespace Oru
