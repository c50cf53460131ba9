/*
 * Tells which vector width the loops should use, by compiling targetWidth once for each Highway
 * target and calling the copy that Highway picks at run time.
 */
#include "image/vector_loop.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each target, so it has to follow the file when
// that moves.
#define HWY_TARGET_INCLUDE "image/vector_loop.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

namespace Oru::HWY_NAMESPACE {

VectorWidth targetWidth() {
  if (HWY_TARGET == HWY_AVX2) return VectorWidth::Avx2;
  return HWY_TARGET < HWY_AVX2 ? VectorWidth::Avx512 : VectorWidth::Baseline;  // lower is better
}

}  // namespace Oru::HWY_NAMESPACE

#if HWY_ONCE
namespace Oru {

HWY_EXPORT(targetWidth);
VectorWidth vectorWidth() { return HWY_DYNAMIC_DISPATCH(targetWidth)(); }

}  // namespace Oru
#endif
