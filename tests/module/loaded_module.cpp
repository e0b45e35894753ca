#include "tests/module/loaded_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <set>

#include "mesh/shared_heap.h"

namespace lintavor::testing {

namespace {

std::set<std::string> LoadedObjects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// The libraries that came in with the module stay loaded when it unloads. The toolkit
// allocates its display device as it loads and never releases it, so unloading it would
// have the leak checker report a block that is not the module's.
void KeepDependenciesLoaded(const std::set<std::string>& before) {
  for (const std::string& name : LoadedObjects()) {
    if (before.count(name) != 0 || name == LINTAVOR_LIBRARY_PATH) continue;
    if (void* dependency = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
      dlclose(dependency);
    }
  }
}

}  // namespace

TLoadedModule::TLoadedModule() {
  const std::set<std::string> before = LoadedObjects();
  handle_ = dlopen(LINTAVOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    ADD_FAILURE() << "cannot load " << LINTAVOR_LIBRARY_PATH << ": " << dlerror();
    return;
  }
  KeepDependenciesLoaded(before);
  Get_Modules = reinterpret_cast<GetModulesFn>(Symbol("Get_Modules"));
  Free_DLL_Descr = reinterpret_cast<FreeDllDescrFn>(Symbol("Free_DLL_Descr"));
  if (Get_Modules == nullptr || Free_DLL_Descr == nullptr) return;

  TDLLDescr* list = Get_Modules();
  if (list == nullptr) {
    ADD_FAILURE() << "Get_Modules gave no list";
    return;
  }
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
  if (handle_ != nullptr) dlclose(handle_);
}

void* TLoadedModule::Symbol(const std::string& name) const {
  void* symbol = dlsym(handle_, name.c_str());
  if (symbol == nullptr) ADD_FAILURE() << "no export " << name;
  return symbol;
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

void TLoadedModule::ReleaseOutput(TDataList* list) {
  if (list == nullptr) return;
  SharedRelease(list->Items.get());
  SharedRelease(list);
}

TLoadedModule& Module() {
  static TLoadedModule module;
  return module;
}

}  // namespace lintavor::testing
