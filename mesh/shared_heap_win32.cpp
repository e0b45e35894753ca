// On Windows the module shares the process heap with its host, unless the host runs the
// VCL's shared memory manager (borlndmm.dll, loaded before any module by hosts built with
// ShareMem): then every block comes from that manager, so that the host can resize and
// release what the module hands it. The choice is made once, when the module loads.
//
// The process heap gives every large block pages of its own from the system and hands them
// back when the block is released, so a run's tables and copies would be fresh pages on
// every run, each faulted in and zeroed on first touch: about a third of a run's time on a
// large grid under Wine. Large blocks released on that heap are therefore kept from one run
// to the next (mesh/kept_blocks.h). The heap also decommits the released pages at its end,
// so the strip lists that the host releases after a run were fresh pages in the next one:
// middle-sized blocks are parked for the next requests of their size (mesh/parked_blocks.h),
// and a strip list's cut to a middle size moves into one. Shorter cuts stay the heap's:
// moving them into blocks of their own size (mesh/spare_block.h, as on Linux) measured no
// faster there, every call into the process heap costing about the same. The manager's
// blocks have no size to ask for; they go back at once.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mesh/kept_blocks.h"
#include "mesh/parked_blocks.h"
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

// The process heap's blocks kept and parked for the next run. Every export runs on the
// host's thread, one call at a time, but a program may use the heap from several threads:
// the lock is taken only for large blocks; the parked blocks guard themselves.
TKeptBlocks kept;
TParkedBlocks parked;
SRWLOCK kept_lock = SRWLOCK_INIT;

class TKeptLock {
 public:
  TKeptLock() { AcquireSRWLockExclusive(&kept_lock); }
  ~TKeptLock() { ReleaseSRWLockExclusive(&kept_lock); }
  TKeptLock(const TKeptLock&) = delete;
  TKeptLock& operator=(const TKeptLock&) = delete;
};

void* TakeKept(std::size_t n) {
  if (n < TKeptBlocks::kKeepFrom) return nullptr;
  const TKeptLock lock;
  return kept.Take(n);
}

// Frees every kept and parked block; false when none was held. When the heap cannot
// satisfy a request, this and a second try follow: keeping blocks must never make a run
// fail that would have fit without.
bool FreeKept() {
  const TKeptLock lock;
  if (kept.Count() == 0 && parked.Count() == 0) return false;
  while (void* block = kept.TakeAny()) HeapFree(GetProcessHeap(), 0, block);
  while (void* block = parked.TakeAny()) HeapFree(GetProcessHeap(), 0, block);
  return true;
}

void* HeapAllocate(std::size_t n) {
  if (void* block = TakeKept(n)) return block;
  if (void* block = parked.Take(n)) return block;
  void* block = HeapAlloc(GetProcessHeap(), 0, n);
  if (block == nullptr && FreeKept()) block = HeapAlloc(GetProcessHeap(), 0, n);
  return block;
}

void HeapRelease(void* block) {
  const SIZE_T size = HeapSize(GetProcessHeap(), 0, block);
  if (size != static_cast<SIZE_T>(-1) && size >= TKeptBlocks::kKeepFrom) {
    const TKeptLock lock;
    if (kept.Keep(block, size)) return;
  } else if (size != static_cast<SIZE_T>(-1) && parked.Park(block, size)) {
    return;
  }
  HeapFree(GetProcessHeap(), 0, block);
}

// The process heap has no way to grow a large block where it lies: every growth is a new
// block, fresh pages and a copy. A strip's list grows many times by a little (to its count
// plus the triangle count, every hundredth of the triangles), so a large block that must
// grow takes half as much again, and later growths and small cuts stay in it. Gives the
// size to resize a block of size bytes to for a request of n, or 0 to leave it as it is.
std::size_t GrownSize(std::size_t size, std::size_t n) {
  if (n <= size) return n >= size / 2 ? 0 : n;
  return std::max<std::size_t>(n, size + size / 2);
}

// Moves the first bytes of block into target and releases block, which is kept when it is
// large: the block a long strip's list grows out of, or is cut out of, is then taken again
// by the next run's list, where the heap would have handed it back and given fresh pages.
void* MoveInto(void* target, void* block, std::size_t bytes) {
  std::memcpy(target, block, bytes);
  HeapRelease(block);
  return target;
}

void* ReAllocate(void* block, std::size_t n) {
  void* moved = HeapReAlloc(GetProcessHeap(), 0, block, n);
  if (moved == nullptr && FreeKept()) {
    moved = HeapReAlloc(GetProcessHeap(), 0, block, n);
  }
  return moved;
}

// A resize to a large size: grown by half again through HeapAllocate, which takes a kept
// block where one fits, or cut.
void* LargeResize(void* block, std::size_t n) {
  const SIZE_T size = HeapSize(GetProcessHeap(), 0, block);
  if (size == static_cast<SIZE_T>(-1)) return ReAllocate(block, n);
  const std::size_t grown = GrownSize(size, n);
  if (grown == 0) return block;
  if (grown > size) {
    void* target = HeapAllocate(grown);
    if (target == nullptr && grown > n) target = HeapAllocate(n);
    return target == nullptr ? nullptr : MoveInto(target, block, size);
  }
  // A cut that frees most of the block moves only into a kept block, never into fresh pages.
  if (void* target = TakeKept(n)) return MoveInto(target, block, n);
  return ReAllocate(block, n);
}

// A strip list's cut to a middle size moves into a parked block, and the block it leaves is
// parked for the next strip's request; other requests below the large size go to the heap
// as they are.
void* HeapResize(void* block, std::size_t n) {
  if (n >= TKeptBlocks::kKeepFrom) return LargeResize(block, n);
  if (TParkedBlocks::Parks(n)) {
    const SIZE_T size = HeapSize(GetProcessHeap(), 0, block);
    if (size != static_cast<SIZE_T>(-1) && n <= size / 2) {
      if (void* target = parked.Take(n)) return MoveInto(target, block, n);
    }
  }
  return ReAllocate(block, n);
}

}  // namespace

void* Allocate(std::size_t n) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) return HeapAllocate(n);
  return FitsManager(n) ? m.get(static_cast<std::int32_t>(n)) : nullptr;
}

void* Resize(void* block, std::size_t n) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) return HeapResize(block, n);
  return FitsManager(n) ? m.realloc(block, static_cast<std::int32_t>(n)) : nullptr;
}

// The manager answers an unknown block with a non-zero code; like free(), there is
// nothing the caller could do about it.
void Release(void* block) {
  const MemoryManager& m = Manager();
  if (!m.Bound()) {
    HeapRelease(block);
    return;
  }
  m.free(block);
}

void BeginRun() {
  const TKeptLock lock;
  kept.BeginRun();
  parked.BeginRun();
}

void EndRun() {
  const TKeptLock lock;
  while (void* block = kept.TakeStale()) HeapFree(GetProcessHeap(), 0, block);
  parked.ReleaseStale([](void* block) { HeapFree(GetProcessHeap(), 0, block); });
}

void ReleaseKept() { FreeKept(); }

}  // namespace lintavor::heap_backend
