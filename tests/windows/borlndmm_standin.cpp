#define LINTAVOR_BUILDING_STANDIN
#include "tests/windows/borlndmm_standin.h"

#include <windows.h>

#include <cstdint>

// The manager's register convention: arguments in EAX and EDX, the result in EAX.
#define LINTAVOR_REGISTER __attribute__((regparm(3)))

// The real DLL's export names are decorated C++ names that no identifier can spell;
// the asm labels give the functions exactly those names.
extern "C" __declspec(dllexport) void* LINTAVOR_REGISTER
    StandinGetMem(std::int32_t size) __asm__("@Borlndmm@SysGetMem$qqri");
extern "C" __declspec(dllexport) std::int32_t LINTAVOR_REGISTER
    StandinFreeMem(void* block) __asm__("@Borlndmm@SysFreeMem$qqrpv");
extern "C" __declspec(dllexport) void* LINTAVOR_REGISTER
    StandinReallocMem(void* block, std::int32_t size) __asm__("@Borlndmm@SysReallocMem$qqrpvi");

namespace {

long calls[3];
long fail_at = 0;
long live = 0;

// A heap of its own, so that a block released to the wrong heap shows up.
HANDLE Heap() {
  static HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}

bool Failing() { return fail_at > 0 && --fail_at == 0; }

}  // namespace

void* StandinGetMem(std::int32_t size) {
  ++calls[kGetMem];
  if (Failing() || size < 0) return nullptr;
  void* block = HeapAlloc(Heap(), 0, static_cast<SIZE_T>(size));
  if (block != nullptr) ++live;
  return block;
}

// 0 when the block was released, as the manager answers; non-zero for a foreign block.
std::int32_t StandinFreeMem(void* block) {
  ++calls[kFreeMem];
  if (!StandinOwns(block) || !HeapFree(Heap(), 0, block)) return 1;
  --live;
  return 0;
}

void* StandinReallocMem(void* block, std::int32_t size) {
  ++calls[kReallocMem];
  if (Failing() || size < 0 || !StandinOwns(block)) return nullptr;
  return HeapReAlloc(Heap(), 0, block, static_cast<SIZE_T>(size));
}

long StandinCalls(StandinRoutine routine) { return calls[routine]; }

int StandinOwns(const void* block) {
  return block != nullptr && HeapValidate(Heap(), 0, block) ? 1 : 0;
}

void StandinFailAt(long k) { fail_at = k < 0 ? 0 : k; }

long StandinLiveBlocks() { return live; }
