/*
 * Converts between kept records and the module's setup blocks. MakeSetupBlock builds a block from
 * two shared heap allocations, and RecordOf copies the bytes out, so its result does not depend on
 * the block's lifetime.
 */
#include "host/setup_block.h"

#include <cstring>

#include "host/error.h"
#include "mesh/shared_heap.h"

namespace orvu {

using namespace lintavor;

TSetupBlock* MakeSetupBlock(const std::optional<SetupRecord>& record) {
  if (!record) return nullptr;
  auto* params = static_cast<TSetupParams*>(SharedAlloc(sizeof(TSetupParams)));
  std::memcpy(static_cast<void*>(params), record->data(), record->size());
  TSetupBlock* block;
  try {
    block = static_cast<TSetupBlock*>(SharedAlloc(sizeof(TSetupBlock)));
  } catch (...) {
    // Nothing else holds the parameters yet, so they would leak if the second allocation failed.
    SharedRelease(params);
    throw;
  }
  block->Data = params;
  block->Size = static_cast<std::int32_t>(sizeof(TSetupParams));
  return block;
}

SetupRecord RecordOf(const TSetupBlock& block) {
  // A larger block is accepted; only its leading record is read.
  if (block.Data.get() == nullptr || block.Size < static_cast<std::int32_t>(sizeof(TSetupParams))) {
    throw Error("the module returned a setup block without a 5-byte record");
  }
  SetupRecord r;
  std::memcpy(r.data(), static_cast<const void*>(block.Data.get()), r.size());
  return r;
}

}  // namespace orvu
