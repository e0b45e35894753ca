// The two settings of a run, read from the setup block that the host holds.
#pragma once

#include <cstdint>

#include "engine/methods.h"
#include "module/Orvu_Include.h"

namespace lintavor {

struct TSettings {
  bool Force = true;                     // build new strips even over the input's own
  std::int32_t Method = kDefaultMethod;  // engine method index, passed on unchecked
};

// No block gives the default (LNLN with force). A block's Force byte counts as set when
// non-zero; Method is taken as it stands; Size is not looked at. Throws
// std::invalid_argument for a block without a record, which the caller reports.
TSettings ReadSettings(const TSetupBlock* block);

}  // namespace lintavor
