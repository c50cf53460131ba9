#pragma once

#include "effects/settings.h"

namespace Oru {

// How many pixels around a region the render wants to see: the largest reach of the active stages.
// It never fails: a missing block counts nothing, and the result saturates.
int renderMargin(const EffectSettings& settings);

}  // namespace Oru
