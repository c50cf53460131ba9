#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "effects/stylise/kinds/color_classes.h"
#include "effects/stylise/kinds/posterize.h"
#include "host/host.h"

namespace Oru {

// Renders the 8-bit frame of `settings` into new planes, which are the host's to release. A stopped
// render returns no planes and a size of 0 x 0.
//
// The values and the tables come from analyseImage. Either table may be null.
PlaneSet renderImage(const AnalysisResults& values, const ColorClassTable* classTable,
                     const PosterizeTables* posterizeTables, const EffectSettings& settings,
                     Plugin::Host& host);

}  // namespace Oru
