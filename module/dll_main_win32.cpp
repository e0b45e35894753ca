// The Windows entry point of lintavor.dll. By the time it runs, the C++ runtime has
// initialised the library's units and the shared heap has chosen its manager.
#include <windows.h>

#include "module/load.h"
#include "module/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // Runs on the thread that loads the library, the host's.
      lintavor::PrepareLoadingThread();
      break;
    case DLL_PROCESS_DETACH:
      lintavor::ReleaseAtUnload();
      break;
    default:
      break;
  }
  return TRUE;
}
