#pragma once

#include "effects/settings.h"
#include "effects/stylise/kinds/posterize.h"

namespace Oru {

// Throws an Oru::Exception that names the field if the frame, or a stage that the settings run, has
// no defined result. `measuresPosterize` is for an analysis that is given tables to fill: it does
// so even where flat colours keep the effect from being drawn.
void checkSettings(const EffectSettings& settings, bool measuresPosterize = false);

// For a render that is given posterize tables: throws an Oru::Exception that names the field if
// they lack what the settings read. Tables measured from another frame, or with other settings,
// are the caller's to keep current.
void checkPosterizeTables(const EffectSettings& settings, const PosterizeTables* tables);

}  // namespace Oru
