/*
 * Gives the tests the library's exports as typed function pointers, found the way a host finds
 * them. Construction opens the library, reads the name prefix from its descriptor and looks up the
 * remaining exports as that prefix plus a fixed ending. The release helpers free what the library
 * leaves to its caller.
 */
#include "tests/module/loaded_module.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/shared_heap.h"

namespace lintavor::testing {

TLoadedModule::TLoadedModule() {
  handle_ = OpenLibrary();
  if (handle_ == nullptr) return;
  Get_Modules = reinterpret_cast<GetModulesFn>(Symbol("Get_Modules"));
  Free_DLL_Descr = reinterpret_cast<FreeDllDescrFn>(Symbol("Free_DLL_Descr"));
  if (Get_Modules == nullptr || Free_DLL_Descr == nullptr) return;

  TDLLDescr* list = Get_Modules();
  if (list == nullptr) {
    ADD_FAILURE() << "Get_Modules gave no list";
    return;
  }
  // Copied into a string because ReleaseDescriptor frees the descriptor that holds the text.
  const std::string prefix = list->Modules.get()[0].Prefix.get();
  ReleaseDescriptor(list);
  Main = reinterpret_cast<MainModuleFn>(Symbol(prefix + kMainModuleEnding));
  Setup = reinterpret_cast<SetupFn>(Symbol(prefix + kSetupEnding));
  FreeData = reinterpret_cast<FreeDataFn>(Symbol(prefix + kFreeDataEnding));
  FreeSetupData = reinterpret_cast<FreeSetupDataFn>(Symbol(prefix + kFreeSetupDataEnding));
  FreeState = reinterpret_cast<FreeStateFn>(Symbol(prefix + kFreeStateEnding));
  Help = reinterpret_cast<HelpFn>(Symbol(prefix + kHelpEnding));
}

TLoadedModule::~TLoadedModule() {
  if (handle_ != nullptr) CloseLibrary(handle_);
}

void TLoadedModule::ReleaseDescriptor(TDLLDescr* list) const {
  if (list == nullptr) return;
  const TModuleDescr* modules = list->Modules;
  const std::int32_t count = list->Count;
  // Free_DLL_Descr releases the Inputs records, so their Types are taken beforehand.
  std::vector<void*> input_types;
  for (std::int32_t i = 0; i < count; ++i) {
    input_types.push_back(modules[i].Inputs.get()->Types.get());
  }
  EXPECT_EQ(Free_DLL_Descr(list), 0);
  for (void* types : input_types) SharedRelease(types);
  SharedRelease(list);
}

// Does not touch the mesh the item points to; that is released through FreeData.
void TLoadedModule::ReleaseOutput(TDataList* list) {
  if (list == nullptr) return;
  SharedRelease(list->Items.get());
  SharedRelease(list);
}

// The library is loaded on the first call and shared by later ones, then closed when the program's
// static objects are destroyed.
TLoadedModule& Module() {
  static TLoadedModule module;
  return module;
}

}  // namespace lintavor::testing
