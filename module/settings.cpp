/*
 * Copies the settings out of the host's packed record into plain values, so that a run keeps no
 * pointer to it.
 */
#include "module/settings.h"

#include <stdexcept>

namespace lintavor {

TSettings ReadSettings(const TSetupBlock* block) {
  if (block == nullptr) return TSettings{};
  const TSetupParams* params = block->Data;
  if (params == nullptr) throw std::invalid_argument("setup block without a record");
  return TSettings{params->Force != 0, params->Method};
}

}  // namespace lintavor
