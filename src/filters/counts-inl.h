// A short row of counters in vector registers. Included once for each Highway target.
#if defined(ORU_COUNTS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ORU_COUNTS_INL_H
#undef ORU_COUNTS_INL_H
#else
#define ORU_COUNTS_INL_H
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Counters in memory are aligned to their vectors.
template <class Count, int kSize>
class Counts {
 public:
  using Tag = hn::CappedTag<Count, std::min<std::size_t>(kSize, 64 / sizeof(Count))>;
  static constexpr int kLanes = hn::MaxLanes(Tag());

  HWY_INLINE Counts() {
    forEach([](auto& vector, int) HWY_ATTR { vector = hn::Zero(Tag()); });
  }

  // Calls body(vector, the number of its first counter) for each vector.
  template <class Body>
  HWY_INLINE void forEach(Body body) {
    if constexpr (kVectors <= 16) {
      spellOut(body, std::make_integer_sequence<int, kVectors>());
    } else {
      for (int i = 0; i < kVectors; ++i) body(vectors[i], i * kLanes);
    }
  }

  // Adds or subtracts counters of the same width or of half of it.
  template <int kSign, class Counter>
  HWY_INLINE void add(const Counter* counters) {
    forEach([&](auto& vector, int first) HWY_ATTR {
      const auto term = widened(hn::Load(hn::Rebind<Counter, Tag>(), counters + first));
      vector = kSign > 0 ? hn::Add(vector, term) : hn::Sub(vector, term);
    });
  }

  HWY_INLINE void store(Count* counters) {
    forEach([&](auto vector, int first) HWY_ATTR { hn::Store(vector, Tag(), counters + first); });
  }

  HWY_INLINE Count operator[](int index) {
    alignas(64) Count counters[kSize];
    store(counters);
    return counters[index];
  }

  HWY_INLINE int countAtMost(int limit) {
    const auto limits = hn::Set(Tag(), static_cast<Count>(limit));
    std::size_t above = 0;
    forEach([&](auto vector, int) HWY_ATTR {
      above += hn::CountTrue(Tag(), hn::Gt(vector, limits));
      // One mask at a time: GCC 12 reloads a spilled AVX-512 mask wider than it stored it.
      asm volatile("" : "+r"(above));
    });
    return kSize - static_cast<int>(above);
  }

 private:
  static constexpr int kVectors = kSize / kLanes;

  // With a loop the compiler would keep the vectors in memory.
  template <class Body, int... kIndex>
  HWY_INLINE void spellOut(Body body, std::integer_sequence<int, kIndex...>) {
    (body(vectors[kIndex], kIndex * kLanes), ...);
  }

  template <class Vector>
  static HWY_INLINE hn::Vec<Tag> widened(Vector vector) {
    if constexpr (std::is_same_v<Vector, hn::Vec<Tag>>) {
      return vector;
    } else {
      return hn::PromoteTo(Tag(), vector);
    }
  }

  hn::Vec<Tag> vectors[kVectors];
};

}  // namespace Oru::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
