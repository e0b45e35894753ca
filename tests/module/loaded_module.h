// The built module library as a host sees it: loaded by the platform's loader
// (library_dl.cpp, or library_win32.cpp on Windows), the two fixed exports resolved by name
// and the other six by the module's Prefix from its descriptor plus their endings.
#pragma once

#include <set>
#include <string>

#include "module/Orvu_Include.h"

namespace lintavor::testing {

// The eight exports by their plain names: all that the library may export.
inline const std::set<std::string> kExportNames = {
    "Get_Modules",         "Free_DLL_Descr",     "Lintavor_MAIN_MODULE_FUNC",
    "Lintavor_SETUP_FUNC", "Lintavor_FREE_DATA", "Lintavor_FREE_SETUP_DATA",
    "Lintavor_FREE_STATE", "Lintavor_HELP_FUNC"};

class TLoadedModule {
 public:
  // Loads the built library (fails the test when it cannot); unloads it on destruction.
  TLoadedModule();
  ~TLoadedModule();
  TLoadedModule(const TLoadedModule&) = delete;
  TLoadedModule& operator=(const TLoadedModule&) = delete;

  GetModulesFn Get_Modules = nullptr;
  FreeDllDescrFn Free_DLL_Descr = nullptr;
  MainModuleFn Main = nullptr;
  SetupFn Setup = nullptr;
  FreeDataFn FreeData = nullptr;
  FreeSetupDataFn FreeSetupData = nullptr;
  FreeStateFn FreeState = nullptr;
  HelpFn Help = nullptr;

  // Releases a descriptor list the way the host does: Free_DLL_Descr, then each input
  // list's Types and the TDLLDescr record, which the module leaves to the host.
  void ReleaseDescriptor(TDLLDescr* list) const;

  // Releases an output list and its item, which belong to the host.
  static void ReleaseOutput(TDataList* list);

 private:
  // The platform's part: load the library (null, with a test failure, when it cannot),
  // unload it, and find an export (null, with a test failure, when it is missing).
  static void* OpenLibrary();
  static void CloseLibrary(void* handle);
  void* Symbol(const std::string& name) const;
  void* handle_ = nullptr;
};

// One loaded instance per test process, loaded on first use.
TLoadedModule& Module();

}  // namespace lintavor::testing
