// Plain loops, compiled once for each vector width and run at the one that Highway chose.
//
// Per-sample arithmetic is written once, as scalar code, and the compiler vectorises it. That never
// changes a result: the build forbids fused and reordered float operations.
#pragma once

#include <concepts>

namespace Oru {

enum class VectorWidth { Baseline, Avx2, Avx512 };

// Follows Highway's run-time choice of target.
VectorWidth vectorWidth();

namespace detail {

// Each runs its own copy of the loop, whose captures no store can alias.

template <class Loop>
[[gnu::flatten]] auto runBaseline(const Loop& loop) {
  return Loop(loop)();
}

#ifdef __x86_64__
template <class Loop>
[[gnu::flatten, gnu::target("avx2")]] auto runAvx2(const Loop& loop) {
  return Loop(loop)();
}

template <class Loop>
[[gnu::flatten, gnu::target("avx512f,avx512vl,avx512dq,avx512bw")]] auto runAvx512(
    const Loop& loop) {
  return Loop(loop)();
}
#endif

}  // namespace detail

// Returns loop(). Capture by value: a byte store might alias anything behind a reference.
template <class Loop>
auto vectorised(const Loop& loop) {
#ifdef __x86_64__
  const VectorWidth width = vectorWidth();
  if (width == VectorWidth::Avx512) return detail::runAvx512(loop);
  if (width == VectorWidth::Avx2) return detail::runAvx2(loop);
#endif
  return detail::runBaseline(loop);
}

// Calls body(0) to body(count - 1). No call may read what another one writes.
template <std::signed_integral Index, class Body>
void forEachIndex(Index count, Body body) {
  vectorised([=] {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (Index i = 0; i < count; ++i) body(i);
  });
}

}  // namespace Oru
