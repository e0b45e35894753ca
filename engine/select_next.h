// The five selection methods' rules, inline, so that the strip builder's loop for each
// method holds that method's code, and the members RN to LNLS (methods.cpp) the same rules
// for the strip in Strips. Each method gets the current triangle a and the open strip; only
// LS and LNLS read the strip: its count and its last two vertices.
#pragma once

#include "engine/engine_core.h"

namespace lintavor {

// The lowest flagged slot; MinTies always flags one.
inline std::int32_t LowestMinimal(const TMinTies& ties) {
  for (std::int32_t k = 0; k < 3; ++k) {
    if (ties.Flags[k] != 0) return k;
  }
  return -1;
}

// An LNLN trial marks the candidate this far above any count so that it reads as taken.
constexpr std::int32_t kTrialMark = 10;

inline bool TEngineCore::PassesNoSwap(std::int32_t a, std::int32_t k,
                                      const TOpenStrip& strip) const {
  // Across an edge with two distinct ends the answer lies in a's own corners; only a
  // repeated end needs the neighbour's, which on a large mesh are a step away in memory.
  const TCorners tri = Triangle(a);
  const std::int32_t e0 = tri[k];
  const std::int32_t e1 = tri[kNextSlot[k]];
  if (e0 != e1) return AreEnds(strip.Z, strip.Y, e0, e1);
  return FormsAcross(Crossing(a, k), strip.Z, strip.Y, false);
}

inline std::int32_t TEngineCore::TrialScore(std::int32_t h) {
  // Takes h as if placed, scores what its neighbours keep, and undoes every change exactly.
  const std::int32_t* g = Build.Links[h].Neighbors;
  Build.Links[h].FreeCount += kTrialMark;
  for (std::int32_t j = 0; j < 3; ++j) --Build.Links[g[j]].FreeCount;
  const std::int32_t score = MinPositive(Build.Links[g[0]].FreeCount, Build.Links[g[1]].FreeCount,
                                         Build.Links[g[2]].FreeCount);
  Build.Links[h].FreeCount -= kTrialMark;
  for (std::int32_t j = 0; j < 3; ++j) ++Build.Links[g[j]].FreeCount;
  return score;
}

template <std::int32_t kMethod>
inline std::int32_t TEngineCore::Select(std::int32_t a, const TAround& around,
                                        const TOpenStrip& strip) {
  static_assert(kMethod >= 0 && kMethod < kMethodCount);
  const std::int32_t* n = around.N;
  const std::int32_t* counts = around.Counts;
  const auto is_free = [&](std::int32_t k) { return counts[k] < kFreeLimit; };
  if constexpr (kMethod == kRN) {
    // The lowest free slot, or -1.
    for (std::int32_t k = 0; k < 3; ++k) {
      if (is_free(k)) return k;
    }
    return -1;
  } else if constexpr (kMethod == kLS) {
    // The lowest free slot that needs no swap, else the lowest free slot, or -1. A single
    // free slot is the answer whether it passes or not, so one pass over the slots serves.
    std::int32_t fallback = -1;
    for (std::int32_t k = 0; k < 3; ++k) {
      if (!is_free(k)) continue;
      if (fallback == -1) {
        fallback = k;
        if (strip.Count == 0) return k;
      }
      if (PassesNoSwap(a, k, strip)) return k;
    }
    return fallback;
  } else {
    const TMinTies ties = MinTies(counts[0], counts[1], counts[2]);
    const std::int32_t lowest = LowestMinimal(ties);
    if constexpr (kMethod == kLNRN) {
      // The lowest minimal slot.
      return lowest;
    } else if constexpr (kMethod == kLNLN) {
      // The minimal slot with the best one-step look-ahead.
      if (ties.Count == 1) return lowest;
      std::int32_t best = -1;
      std::int32_t best_score = kFreeLimit;
      for (std::int32_t k = 0; k < 3; ++k) {
        if (ties.Flags[k] == 0) continue;
        // Each trial is undone before the next: the counts are those of the call.
        if (best == -1 && is_free(k)) best = k;
        const std::int32_t score = TrialScore(n[k]);
        if (score < best_score) {
          best_score = score;
          best = k;
        }
      }
      return best;
    } else {
      // LNLS: the lowest minimal slot that needs no swap, else the lowest minimal slot.
      if (ties.Count == 1) return lowest;
      // Minimal slots are all free or all taken; taken ones give nothing to choose from.
      if (!is_free(lowest)) return -1;
      if (strip.Count == 0) return lowest;
      for (std::int32_t k = lowest; k < 3; ++k) {
        if (ties.Flags[k] != 0 && PassesNoSwap(a, k, strip)) return k;
      }
      return lowest;
    }
  }
}

}  // namespace lintavor
