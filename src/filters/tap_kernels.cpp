/*
 * Computes medians, range-limited medians and sums, and sums of distances for a run of pixels, one
 * vector at a time. A tap is the offset of a window sample from its pixel, so loading at x + tap
 * fetches that sample for a whole vector of neighbouring pixels. Medians use a sorting network for
 * a few fixed tap counts and otherwise select the level by counting. Highway compiles the kernels
 * once per CPU target, and the functions at the end choose among them at run time.
 */
#include "filters/tap_kernels.h"

#include <algorithm>
#include <array>
#include <utility>

#include "filters/sorting_network.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this file again under this name, so it must match the path, and that
// header must come before highway.h.
#define HWY_TARGET_INCLUDE "filters/tap_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Oru::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The cap keeps a vector no longer than kMinTapRun, the length that forEachVector relies on.
constexpr hn::CappedTag<std::uint8_t, kMinTapRun> kBytes;
constexpr hn::CappedTag<std::int16_t, kMinTapRun / 2> kWords;
using Bytes = hn::Vec<decltype(kBytes)>;
using Words = hn::Vec<decltype(kWords)>;

// Calls body(x) for each vector of the run. The last one overlaps its neighbour.
template <class Tag, class Body>
HWY_INLINE void forEachVector(Tag tag, int length, Body body) {
  const int lanes = static_cast<int>(hn::Lanes(tag));
  // With length 40 and 16 lanes, x is 0, 16 and 24. Pixels 24 to 31 are done twice, so a body must
  // store rather than accumulate, and the output must not overlap the input. A run shorter than
  // one vector would make x negative.
  for (int left = length; left > 0; left -= lanes) body(length - std::max(left, lanes));
}

// Adds terms in pairs, which halves the chain of dependent additions.
template <class Term>
HWY_INLINE auto sumOverTaps(std::span<const std::ptrdiff_t> taps, Term term) {
  // One tap is taken alone and the rest in pairs, so the tap count must be odd; an even one would
  // read past the end.
  auto sum = term(taps[0]);
  for (std::size_t k = 1; k < taps.size(); k += 2) {
    sum = hn::Add(sum, hn::Add(term(taps[k]), term(taps[k + 1])));
  }
  return sum;
}

HWY_INLINE Words loadWords(const std::uint8_t* bytes) {
  return hn::PromoteTo(kWords, hn::LoadU(hn::Rebind<std::uint8_t, decltype(kWords)>(), bytes));
}

HWY_INLINE void storeWords(Words words, std::uint16_t* out) {
  // The additions wrap modulo 65536, so reading the lanes as unsigned gives exact sums up to
  // 65535, which is 257 taps of 255.
  const hn::RebindToUnsigned<decltype(kWords)> tag;
  hn::StoreU(hn::BitCast(tag, words), tag, out);
}

HWY_INLINE void sortPair(Bytes& low, Bytes& high) {
  const Bytes smaller = hn::Min(low, high);
  high = hn::Max(low, high);
  low = smaller;
}

// The network sorts all taps; the compiler drops whatever the middle one does not depend on.
template <int kTaps, std::size_t... kTap, std::size_t... kPair>
void networkMedian(const TapRun& run, std::uint8_t* out, std::index_sequence<kTap...>,
                   std::index_sequence<kPair...>) {
  const std::array offsets{run.taps[kTap]...};
  forEachVector(kBytes, run.length, [=, data = run.data](int x) HWY_ATTR {
    Bytes v[] = {hn::LoadU(kBytes, data + x + offsets[kTap])...};
    // A braced list is evaluated from left to right, which keeps the comparators in the order that
    // the network needs.
    constexpr const auto& kNetwork = kSortingNetwork<kTaps>;
    (void)std::initializer_list<int>{
        (sortPair(v[kNetwork[kPair].low], v[kNetwork[kPair].high]), 0)...};
    hn::StoreU(v[kTaps / 2], kBytes, out + x);
  });
}

template <int kTaps>
bool tryNetwork(const TapRun& run, std::uint8_t* out) {
  if (run.taps.size() != kTaps) return false;
  networkMedian<kTaps>(run, out, std::make_index_sequence<kTaps>(),
                       std::make_index_sequence<kSortingNetwork<kTaps>.size()>());
  return true;
}

HWY_INLINE Bytes countBelow(const TapRun& run, int x, Bytes limit) {
  // Three matches sum to -3, stored as 253, and the subtraction from zero gives 3. Byte lanes hold
  // counts up to 255, which limits the number of taps.
  return hn::Sub(hn::Zero(kBytes), sumOverTaps(run.taps, [&](std::ptrdiff_t tap) HWY_ATTR {
                   const Bytes sample = hn::LoadU(kBytes, run.data + x + tap);
                   return hn::VecFromMask(kBytes, hn::Lt(sample, limit));  // -1 where it holds
                 }));
}

// Bit by bit, the highest level that has at most `rank` samples below it.
HWY_INLINE Bytes selectRank(const TapRun& run, int x, Bytes rank) {
  Bytes level = hn::Zero(kBytes);
  // For samples 3, 5, 9 and rank 1, trials 128 down to 8 have two or more samples below and fail,
  // 4 has one and stays, 6 fails and 5 stays: the level is 5.
  for (std::uint8_t bit = 128; bit != 0; bit /= 2) {
    const Bytes trial = hn::Or(level, hn::Set(kBytes, bit));
    level = hn::IfThenElse(hn::Gt(countBelow(run, x, trial), rank), level, trial);
  }
  return level;
}

void tapMedian(const TapRun& run, std::uint8_t* out) {
  // The squares of radius 1 to 3 and the diamonds of radius 1 to 4.
  if (tryNetwork<5>(run, out) || tryNetwork<9>(run, out) || tryNetwork<13>(run, out) ||
      tryNetwork<25>(run, out) || tryNetwork<41>(run, out) || tryNetwork<49>(run, out)) {
    return;
  }
  const Bytes middle = hn::Set(kBytes, static_cast<std::uint8_t>(run.taps.size() / 2));
  forEachVector(kBytes, run.length,
                [=](int x) HWY_ATTR { hn::StoreU(selectRank(run, x, middle), kBytes, out + x); });
}

void tapSigmaMedian(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint8_t* out) {
  const Bytes reach = hn::Set(kBytes, static_cast<std::uint8_t>(threshold));
  const Bytes tapCount = hn::Set(kBytes, static_cast<std::uint8_t>(run.taps.size()));
  const Bytes one = hn::Set(kBytes, 1);
  forEachVector(kBytes, run.length, [=](int x) HWY_ATTR {
    const Bytes centre = hn::LoadU(kBytes, ref + x);
    // Centre 250 with reach 10 saturates to 255 and wraps to 0. No byte can express the limit 256,
    // so that case takes the full tap count as its end.
    const Bytes beyond = hn::Add(hn::SaturatedAdd(centre, reach), one);  // wraps to 0 at the top
    const Bytes first = countBelow(run, x, hn::SaturatedSub(centre, reach));
    const Bytes end =
        hn::IfThenElse(hn::Eq(beyond, hn::Zero(kBytes)), tapCount, countBelow(run, x, beyond));
    // The samples in range hold the sorted ranks from first up to, but not including, end. For 2
    // and 6 this gives 4 - 1 = 3, the lower middle of ranks 2 to 5.
    const Bytes rank = hn::Sub(hn::AverageRound(first, end), one);
    // An empty range at rank 0 makes the rank wrap to 255, but its result is replaced by zero
    // here.
    hn::StoreU(hn::IfThenZeroElse(hn::Eq(first, end), selectRank(run, x, rank)), kBytes, out + x);
  });
}

void tapDistanceSums(const TapRun& run, const std::uint8_t* centre, std::uint16_t* sums) {
  forEachVector(kWords, run.length, [=](int x) HWY_ATTR {
    const Words from = loadWords(centre + x);
    const auto distance = [&](std::ptrdiff_t tap) HWY_ATTR {
      return hn::Abs(hn::Sub(loadWords(run.data + x + tap), from));
    };
    storeWords(sumOverTaps(run.taps, distance), sums + x);
  });
}

void tapSigmaSums(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint16_t* sums,
                  std::uint16_t* counts) {
  const Words tooFar = hn::Set(kWords, static_cast<std::int16_t>(threshold + 1));
  forEachVector(kWords, run.length, [=](int x) HWY_ATTR {
    const Words centre = loadWords(ref + x);
    Words count = hn::Zero(kWords);
    const auto selected = [&](std::ptrdiff_t tap) HWY_ATTR {
      const Words sample = loadWords(run.data + x + tap);
      const auto near = hn::Lt(hn::Abs(hn::Sub(sample, centre)), tooFar);
      // The mask is -1 where the sample is near, so subtracting it counts one. This relies on
      // sumOverTaps calling the term once per tap.
      count = hn::Sub(count, hn::VecFromMask(kWords, near));
      return hn::IfThenElseZero(near, sample);
    };
    storeWords(sumOverTaps(run.taps, selected), sums + x);
    // The count is complete only after the sum above has visited the taps, so this store must come
    // second.
    storeWords(count, counts + x);
  });
}

}  // namespace Oru::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Oru {

HWY_EXPORT(tapMedian);
HWY_EXPORT(tapSigmaMedian);
HWY_EXPORT(tapDistanceSums);
HWY_EXPORT(tapSigmaSums);

// The macro looks up the table made by HWY_EXPORT, so the shared name does not make this function
// call itself.
void tapMedian(const TapRun& run, std::uint8_t* out) { HWY_DYNAMIC_DISPATCH(tapMedian)(run, out); }

void tapSigmaMedian(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(tapSigmaMedian)(run, ref, threshold, out);
}

void tapDistanceSums(const TapRun& run, const std::uint8_t* centre, std::uint16_t* sums) {
  HWY_DYNAMIC_DISPATCH(tapDistanceSums)(run, centre, sums);
}

void tapSigmaSums(const TapRun& run, const std::uint8_t* ref, int threshold, std::uint16_t* sums,
                  std::uint16_t* counts) {
  HWY_DYNAMIC_DISPATCH(tapSigmaSums)(run, ref, threshold, sums, counts);
}

}  // namespace Oru
#endif
