// Settings that show what the engine can do. The gallery, the tests and the benchmark all use them.
#pragma once

#include <span>
#include <string_view>

#include "effects/settings.h"

namespace Examples {

struct Look {
  std::string_view name;
  Oru::EffectSettings settings;  // without planes
};

std::span<const Look> looks();

// Throws std::invalid_argument, with all the names, for an unknown one.
const Look& findLook(std::string_view name);

}  // namespace Examples
