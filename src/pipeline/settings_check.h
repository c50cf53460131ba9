#pragma once

#include "effects/settings.h"

namespace Oru {

// Throws an Oru::Exception that names the field if the frame, or a stage that the settings run, has
// no defined result. `measuresPosterize` is for an analysis that is given tables to fill: it does
// so even where flat colours keep the effect from being drawn.
void checkSettings(const EffectSettings& settings, bool measuresPosterize = false);

}  // namespace Oru
