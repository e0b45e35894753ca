// Setup blocks as the host makes them from a kept record: a TSetupBlock and its 5-byte
// TSetupParams from the shared heap, in the layout the module makes its own in, so that
// the module's FREE_SETUP_DATA can take them back.
#pragma once

#include <optional>

#include "host/settings.h"
#include "module/Orvu_Include.h"

namespace orvu {

// A new block holding the record, or null for none. Throws std::bad_alloc.
lintavor::TSetupBlock* MakeSetupBlock(const std::optional<SetupRecord>& record);

// The record that a block holds. Throws Error when the block has no 5-byte record.
SetupRecord RecordOf(const lintavor::TSetupBlock& block);

}  // namespace orvu
