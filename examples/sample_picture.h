#pragma once

#include "runner/frame.h"

namespace Examples {

// A still life with something for every effect: shaded shapes, thin lines, warm tones and grain.
Runner::Frame drawSamplePicture(std::uint32_t width = 720, std::uint32_t height = 480);

}  // namespace Examples
