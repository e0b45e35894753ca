// The setup dialog round trip that makes a new setup block, and the release of a block.
#pragma once

#include "module/Orvu_Include.h"

namespace lintavor {

// Shows the setup dialog preset from the given block (none, or one without a record,
// presets the default) and, when OK closed it, returns a new block on the shared heap
// holding a 5-byte record: Force 0 or 1, Method 0 to 4 (no selection gives the default).
// Otherwise null. The given block is only read. Throws when the dialog cannot be shown
// or the heap runs out; nothing is left allocated then.
TSetupBlock* RunSetupDialog(const TSetupBlock* given);

// Releases a block and its record; null is ignored.
void ReleaseSetupBlock(TSetupBlock* block) noexcept;

}  // namespace lintavor
