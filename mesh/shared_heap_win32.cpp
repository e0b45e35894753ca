// On Windows the module shares the process heap with its host, unless the host runs the
// VCL's shared memory manager (borlndmm.dll, loaded before any module by hosts built with
// ShareMem): then every block comes from that manager, so that the host can resize and
// release what the module hands it. The choice is made once, when the module loads.
#include <windows.h>

#include <cstdint>

#include "mesh/shared_heap_backend.h"

namespace lintavor::heap_backend {
namespace {

// The manager's routines use the register convention: the first argument in EAX, the
// second in EDX, the result in EAX, nothing on the stack; GCC's regparm(3) passes the
// same way.
#define LINTAVOR_REGISTER __attribute__((regparm(3)))
using GetMemFn = void* LINTAVOR_REGISTER (*)(std::int32_t size);
using FreeMemFn = std::int32_t LINTAVOR_REGISTER (*)(void* block);
using ReallocMemFn = void* LINTAVOR_REGISTER (*)(void* block, std::int32_t size);
#undef LINTAVOR_REGISTER

struct MemoryManager {
  GetMemFn get = nullptr;
  FreeMemFn free = nullptr;
  ReallocMemFn realloc = nullptr;
  bool Bound() const { return get != nullptr && free != nullptr && realloc != nullptr; }
};

template <class Fn>
Fn Routine(HMODULE dll, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// The manager's routines when borlndmm.dll is in the process, else none of them.
MemoryManager BindMemoryManager() {
  HMODULE dll = GetModuleHandleA("borlndmm.dll");
  if (dll == nullptr) return {};
  MemoryManager m;
  m.get = Routine<GetMemFn>(dll, "@Borlndmm@SysGetMem$qqri");
  m.free = Routine<FreeMemFn>(dll, "@Borlndmm@SysFreeMem$qqrpv");
  m.realloc = Routine<ReallocMemFn>(dll, "@Borlndmm@SysReallocMem$qqrpvi");
  return m.Bound() ? m : MemoryManager{};
}

const MemoryManager& Manager() {
  static const MemoryManager manager = BindMemoryManager();
  return manager;
}

// Binds while the module's units are initialised at load, before any export can run.
[[maybe_unused]] const MemoryManager& bound_at_load = Manager();

// The manager measures sizes in signed 32-bit; larger requests fail like exhaustion.
bool FitsManager(std::size_t n) { return n <= static_cast<std::size_t>(INT32_MAX); }

}  // namespace

void* Allocate(std::size_t n) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) return HeapAlloc(GetProcessHeap(), 0, n);
  return FitsManager(n) ? m.get(static_cast<std::int32_t>(n)) : nullptr;
}

void* Resize(void* block, std::size_t n) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) return HeapReAlloc(GetProcessHeap(), 0, block, n);
  return FitsManager(n) ? m.realloc(block, static_cast<std::int32_t>(n)) : nullptr;
}

// The manager answers an unknown block with a non-zero code; like free(), there is
// nothing the caller could do about it.
void Release(void* block) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) {
    HeapFree(GetProcessHeap(), 0, block);
    return;
  }
  m.free(block);
}

}  // namespace lintavor::heap_backend
