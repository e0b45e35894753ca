#include "module/module_state.h"

#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

// Storage without a destructor: the state is released by ReleaseAtUnload alone, never again
// by the statics' destruction, which at a process's exit runs before the library's unloading.
union TStateStorage {
  constexpr TStateStorage() : State() {}
  ~TStateStorage() {}
  TModuleState State;
};

constinit TStateStorage storage;

}  // namespace

TModuleState& ModuleState() { return storage.State; }

void ReleaseAtUnload() noexcept {
  TModuleState& state = storage.State;
  state.Engine.ReleaseTables();
  state.OutputMesh = nullptr;
  ReleaseKeptBlocks();
}

}  // namespace lintavor
