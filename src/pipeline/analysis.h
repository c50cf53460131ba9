#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "effects/stylise/kinds/color_classes.h"
#include "effects/stylise/kinds/posterize.h"
#include "host/host.h"

namespace Oru {

// Measures what a render of the 8-bit frame with the same settings needs. The table of the selected
// kind is filled too, unless it is null. A stopped analysis returns zeros.
AnalysisResults analyseImage(ColorClassTable* classTable, PosterizeTables* posterizeTables,
                             const EffectSettings& settings, Plugin::Host& host);

}  // namespace Oru
