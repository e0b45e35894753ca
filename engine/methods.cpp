// The five selection methods that choose the edge slot by which a strip continues, for the
// open strip in Strips; their rules are in select_next.h.
#include "engine/select_next.h"

namespace lintavor {

const TEngineCore::TSelectNext TEngineCore::kMethods[kMethodCount] = {
    &TEngineCore::RN, &TEngineCore::LNRN, &TEngineCore::LS, &TEngineCore::LNLN, &TEngineCore::LNLS};

TOpenStrip TEngineCore::OpenStripOfMesh() const {
  TStrip& entry = Strip(CurrentMesh->StripCount - 1);
  // Only the count and, from two vertices on, the last two vertices are read.
  return OpenStrip(entry, TVertexGrowth{});
}

std::int32_t TEngineCore::RN(std::int32_t a) { return Select<kRN>(a, Around(a), TOpenStrip{}); }

std::int32_t TEngineCore::LNRN(std::int32_t a) { return Select<kLNRN>(a, Around(a), TOpenStrip{}); }

std::int32_t TEngineCore::LS(std::int32_t a) {
  return Select<kLS>(a, Around(a), OpenStripOfMesh());
}

std::int32_t TEngineCore::LNLN(std::int32_t a) { return Select<kLNLN>(a, Around(a), TOpenStrip{}); }

std::int32_t TEngineCore::LNLS(std::int32_t a) {
  return Select<kLNLS>(a, Around(a), OpenStripOfMesh());
}

}  // namespace lintavor
