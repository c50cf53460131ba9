// The per-element formulas. Each takes planes, other formulas or plain numbers and returns a
// Blitz++ expression, so nested formulas make one pass with no temporary plane. An expression must
// not outlive the planes that it reads.
//
// Arithmetic is single precision and the grouping is part of the result: do not rearrange it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "image/per_element.h"

namespace Oru {

inline constexpr float kWhite = 255.0f;
inline constexpr float kRounding = 0.5f;

// ---- Conversions and limits

auto toF32Eval(const auto& a) {
  return perElement([](auto v) { return static_cast<float>(v); }, a);
}

// Keeps NaN.
auto clampBelowF32Eval(const auto& a, float k) {
  return perElement([](float v, float lo) { return v < lo ? lo : v; }, a, k);
}

// Turns NaN into k.
auto clampAboveF32Eval(const auto& a, float k) {
  return perElement([](float v, float hi) { return v <= hi ? v : hi; }, a, k);
}

// Into 0..255, with NaN as white.
auto clampToLevelsEval(const auto& a) {
  return clampBelowF32Eval(clampAboveF32Eval(a, kWhite), 0.0f);
}

// Into 0..top, with NaN as 0.
inline float saturate(float v, float top) {
  const float positive = v > 0.0f ? v : 0.0f;
  return positive < top ? positive : top;
}

// Every float becomes a byte here, so none can wrap.
auto truncToU8Eval(const auto& a) {
  return perElement([](float v) { return static_cast<std::uint8_t>(saturate(v, kWhite)); }, a);
}

auto roundToU8Eval(const auto& a, float k = kRounding) { return truncToU8Eval(a + k); }

// ---- Float arithmetic

auto scaleF32Eval(const auto& a, float k) { return a * k; }
auto addConstF32Eval(const auto& a, float k) { return a + k; }
auto addSubConstF32Eval(const auto& a, float add, float subtract) { return (a + add) - subtract; }
auto scaleOffsetF32Eval(const auto& a, float s, float t) { return a * s + t; }
auto scaleAddF32Eval(const auto& a, float s, const auto& b) { return a * s + b; }
auto diffDivF32Eval(const auto& a, const auto& b, float s) { return (a - b) / s; }
auto normalizeF32Eval(const auto& a, float lo, float hi) { return (a - lo) / hi; }

// By the reciprocal, which can differ from a division in the last bit.
auto divConstF32Eval(const auto& a, float s) { return a * (1.0f / s); }
auto complementDivF32Eval(float c, const auto& a, float k) { return c - divConstF32Eval(a, k); }

auto powF32Eval(const auto& a, float p) {
  return perElement([](float v, float exponent) { return std::pow(v, exponent); }, a, p);
}

// ---- Mixes

auto weightedSumF32Eval(const auto& a, float ka, const auto& b, float kb) {
  return a * ka + b * kb;
}

auto weightedSum3F32Eval(const auto& a, float ka, const auto& b, float kb, const auto& c,
                         float kc) {
  return (a * ka + b * kb) + c * kc;
}

// Truncates.
auto weightedSumU8Eval(const auto& a, float ka, const auto& b, float kb) {
  return truncToU8Eval(weightedSumF32Eval(a, ka, b, kb));
}

// Rounds.
auto mixU8Eval(const auto& a, float ka, const auto& b, float kb) {
  return roundToU8Eval(weightedSumF32Eval(a, ka, b, kb));
}

// `from` at amount 0, `to` at amount 1.
auto fadeU8Eval(const auto& from, const auto& to, float amount) {
  return mixU8Eval(from, 1.0f - amount, to, amount);
}

// `x` at weight 0, `y` at weight 1.
auto weightMixF32Eval(const auto& x, const auto& w, const auto& y) {
  return (1.0f - w) * x + w * y;
}

// `from` at s = 0, `to` at s = 1, and beyond either for other s.
auto lerpF32Eval(const auto& from, const auto& to, float s) { return (to - from) * s + from; }
auto lerpU8F32Eval(const auto& from, const auto& to, float s) {
  return lerpF32Eval(from, toF32Eval(to), s);
}
auto extrapolateEval(const auto& from, const auto& to, float s) {
  return lerpF32Eval(toF32Eval(from), to, s);
}

// ---- Bytes

auto invertU8Eval(const auto& a) {
  return perElement([](std::uint8_t v) { return static_cast<std::uint8_t>(255 - v); }, a);
}

// `x` where the condition holds, `y` elsewhere.
auto selectU8Eval(const auto& condition, const auto& x, const auto& y) {
  return perElement([](bool c, std::uint8_t p, std::uint8_t q) { return c ? p : q; }, condition, x,
                    y);
}

auto maxSelectU8Eval(const auto& a, const auto& b) {
  return perElement([](std::uint8_t p, std::uint8_t q) { return p > q ? p : q; }, a, b);
}

auto selectLessU8Eval(const auto& a, const auto& b) {
  return perElement([](std::uint8_t p, std::uint8_t q) { return p < q ? p : q; }, a, b);
}

auto clampBelowU8Eval(const auto& a, int k) { return maxSelectU8Eval(a, k); }
auto clampAboveU8Eval(const auto& a, int k) { return selectLessU8Eval(a, k); }
auto keepBelowU8Eval(const auto& a, int k, const auto& y) { return selectU8Eval(a < k, a, y); }
auto selectAboveU8Eval(const auto& a, int k, const auto& x, const auto& y) {
  return selectU8Eval(a > k, x, y);
}

auto selectGreaterU8Eval(const auto& a, const auto& b, int k) { return selectU8Eval(a > b, k, b); }

// 255 above t, 0 elsewhere.
auto thresholdU8Eval(const auto& a, float t) { return selectU8Eval(toF32Eval(a) > t, 255, 0); }

auto absDiffIntU8Eval(const auto& a, int c) {
  return perElement([](int v) { return static_cast<std::uint8_t>(std::abs(v)); }, a - c);
}

// The distance from c, rounded.
auto absDiffU8Eval(const auto& a, float c) {
  return roundToU8Eval(perElement([](float v) { return std::fabs(v); }, a - c));
}

}  // namespace Oru
