// The five selection methods that choose the edge slot by which a strip continues, and the
// two small computations they share.
#include <algorithm>

#include "engine/engine_core.h"

namespace lintavor {
namespace {

// The lowest flagged slot; MinTies always flags one.
std::int32_t LowestMinimal(const TMinTies& ties) {
  for (std::int32_t k = 0; k < 3; ++k) {
    if (ties.Flags[k] != 0) return k;
  }
  return -1;
}

// An LNLN trial marks the candidate this far above any count so that it reads as taken.
constexpr std::int32_t kTrialMark = 10;

}  // namespace

const TEngineCore::TSelectNext TEngineCore::kMethods[kMethodCount] = {
    &TEngineCore::RN, &TEngineCore::LNRN, &TEngineCore::LS, &TEngineCore::LNLN, &TEngineCore::LNLS};

TMinTies MinTies(std::int32_t x0, std::int32_t x1, std::int32_t x2) {
  const std::int32_t least = std::min({x0, x1, x2});
  TMinTies ties{{x0 == least, x1 == least, x2 == least}, 0};
  ties.Count = ties.Flags[0] + ties.Flags[1] + ties.Flags[2];
  return ties;
}

std::int32_t MinPositive(std::int32_t x0, std::int32_t x1, std::int32_t x2) {
  const auto score = [](std::int32_t x) { return x <= 0 ? kFreeLimit : x; };
  return std::min({score(x0), score(x1), score(x2)});
}

std::int32_t TEngineCore::OpenStripCount() const {
  return Strip(CurrentMesh->StripCount - 1).Count;
}

bool TEngineCore::PassesNoSwap(std::int32_t a, std::int32_t k) const {
  const TStrip& strip = Strip(CurrentMesh->StripCount - 1);
  const std::int32_t n = strip.Count;
  const AVertexIndex vertices = strip.Vertices;
  return FormsAcross(Crossing(a, k), vertices[n - 1], vertices[n - 2], false);
}

std::int32_t TEngineCore::RN(std::int32_t a) {
  const std::int32_t* neighbors = Links[a].Neighbors;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (IsFree(neighbors[k])) return k;
  }
  return -1;
}

std::int32_t TEngineCore::LNRN(std::int32_t a) {
  const std::int32_t* n = Links[a].Neighbors;
  return LowestMinimal(
      MinTies(Links[n[0]].FreeCount, Links[n[1]].FreeCount, Links[n[2]].FreeCount));
}

std::int32_t TEngineCore::LS(std::int32_t a) {
  const std::int32_t* neighbors = Links[a].Neighbors;
  std::int32_t free_count = 0;
  std::int32_t fallback = -1;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (!IsFree(neighbors[k])) continue;
    if (fallback == -1) fallback = k;
    ++free_count;
  }
  if (free_count <= 1) return fallback;
  if (OpenStripCount() == 0) return fallback;
  for (std::int32_t k = fallback; k < 3; ++k) {
    if (IsFree(neighbors[k]) && PassesNoSwap(a, k)) return k;
  }
  return fallback;
}

std::int32_t TEngineCore::TrialScore(std::int32_t h) {
  // Takes h as if placed, scores what its neighbours keep, and undoes every change exactly.
  const std::int32_t* g = Links[h].Neighbors;
  Links[h].FreeCount += kTrialMark;
  for (std::int32_t j = 0; j < 3; ++j) --Links[g[j]].FreeCount;
  const std::int32_t score =
      MinPositive(Links[g[0]].FreeCount, Links[g[1]].FreeCount, Links[g[2]].FreeCount);
  Links[h].FreeCount -= kTrialMark;
  for (std::int32_t j = 0; j < 3; ++j) ++Links[g[j]].FreeCount;
  return score;
}

std::int32_t TEngineCore::LNLN(std::int32_t a) {
  const std::int32_t* n = Links[a].Neighbors;
  const TMinTies ties =
      MinTies(Links[n[0]].FreeCount, Links[n[1]].FreeCount, Links[n[2]].FreeCount);
  if (ties.Count == 1) return LowestMinimal(ties);
  std::int32_t best = -1;
  std::int32_t best_score = kFreeLimit;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (ties.Flags[k] == 0) continue;
    if (best == -1 && IsFree(n[k])) best = k;
    const std::int32_t score = TrialScore(n[k]);
    if (score < best_score) {
      best_score = score;
      best = k;
    }
  }
  return best;
}

std::int32_t TEngineCore::LNLS(std::int32_t a) {
  const std::int32_t* n = Links[a].Neighbors;
  const TMinTies ties =
      MinTies(Links[n[0]].FreeCount, Links[n[1]].FreeCount, Links[n[2]].FreeCount);
  const std::int32_t lowest = LowestMinimal(ties);
  if (ties.Count == 1) return lowest;
  // Minimal slots are all free or all taken; taken ones give nothing to choose from.
  if (!IsFree(n[lowest])) return -1;
  if (OpenStripCount() == 0) return lowest;
  for (std::int32_t k = lowest; k < 3; ++k) {
    if (ties.Flags[k] != 0 && PassesNoSwap(a, k)) return k;
  }
  return lowest;
}

}  // namespace lintavor
