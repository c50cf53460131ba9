#pragma once

#include "effects/analysis_results.h"
#include "effects/stylise/grain.h"
#include "image/image.h"

namespace Oru {

// An "L" mask of dots, the denser the darker the image. Each of three channels (a grey plane serves
// for all) is dithered with its own seed, and a dot needs all three. The two scales place the
// brightness offset and the threshold, in spreads of the frame's tone.
//
// A band resamples only its own rows, so near the seams the grain depends on the worker count.
Image stippleLayer(int dotSize, GrainPlace place, const Image& image, ToneStats tone,
                   float offsetScale, float levelScale);

}  // namespace Oru
