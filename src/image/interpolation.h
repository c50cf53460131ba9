// The arithmetic that all resampling shares.
#pragma once

#include <cmath>

namespace Oru {

inline float toRadians(float degrees) { return static_cast<float>(degrees * 0.017453292519943295); }

// Where a position falls along one axis: `fraction` of the way from sample `index` to the next.
struct AxisPosition {
  AxisPosition(float position, int size)
      : inside((position >= 0.0f) & (position < static_cast<float>(size))) {
    const float fromFirstCentre = inside ? position - 0.5f : 0.0f;
    const float whole = std::floor(fromFirstCentre);
    index = static_cast<int>(whole);
    fraction = fromFirstCentre - whole;
  }

  bool inside;
  int index;  // -1 before the first sample's centre
  float fraction;
};

// An interpolation takes four evenly spaced values and a fraction between the middle two. Rows are
// interpolated first, then the results.
struct Linear {
  static float at(float /*before*/, float from, float to, float /*after*/, float f) {
    return (to - from) * f + from;
  }
};

// Cubic convolution with a = -1.
struct Cubic {
  static float at(float before, float from, float to, float after, float f) {
    const float first = to - before;
    const float second = (((before - from) + (before - from)) + to) - after;
    const float third = after + ((from - before) - to);
    return from + f * (first + f * (second + f * third));
  }
};

}  // namespace Oru
