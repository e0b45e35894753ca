// Loads a module library as the host does: Get_Modules, a check of the descriptor (one
// module of Kind 2 with a text Name and Prefix, one input and one output of code 23), the
// six exports named Prefix + ending, and the list's release (Free_DLL_Descr, then the two
// blocks that it leaves to the host: the TDLLDescr record and the Inputs' Types array).
#pragma once

#include <string>

#include "module/Orvu_Include.h"

namespace orvu {

struct LoadedModule {
  void* library = nullptr;
  std::string name;
  std::string prefix;
  lintavor::MainModuleFn main = nullptr;
  lintavor::SetupFn setup = nullptr;
  lintavor::FreeDataFn free_data = nullptr;
  lintavor::FreeSetupDataFn free_setup_data = nullptr;
  lintavor::FreeStateFn free_state = nullptr;
  lintavor::HelpFn help = nullptr;
};

// Throws Error naming the library when it is missing, has no Get_Modules, describes
// anything but one such module, or lacks one of the six exports. Like the host, orvu keeps
// a loaded module for the rest of the process: the library is finalised at exit, after the
// toolkits it links have let go of their own globals.
LoadedModule LoadModule(const std::string& path);

// The module library that orvu loads by default: liblintavor.so beside the executable.
std::string DefaultModulePath();

}  // namespace orvu
