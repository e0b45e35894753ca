// A stand-in for the VCL's shared memory manager DLL, built as borlndmm.dll for tests: it
// exports the manager's three routines under their real names and convention, serves
// them from a private heap and counts the calls.
#pragma once

#ifdef LINTAVOR_BUILDING_STANDIN
#define LINTAVOR_STANDIN_API extern "C" __declspec(dllexport)
#else
#define LINTAVOR_STANDIN_API extern "C" __declspec(dllimport)
#endif

enum StandinRoutine { kGetMem = 0, kFreeMem = 1, kReallocMem = 2 };

// Calls of a routine so far.
LINTAVOR_STANDIN_API long StandinCalls(StandinRoutine routine);

// Non-zero when block was allocated by the stand-in and not yet freed.
LINTAVOR_STANDIN_API int StandinOwns(const void* block);

// The k-th GetMem or ReallocMem from now (k >= 1) fails as an exhausted manager does: it
// returns null. k = 0 turns the failure off.
LINTAVOR_STANDIN_API void StandinFailAt(long k);

// Blocks handed out and not yet freed.
LINTAVOR_STANDIN_API long StandinLiveBlocks();
