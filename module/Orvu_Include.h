// The host's records and the signatures of the exports, as the host and its modules share
// them. Records are packed (Unaligned<> fields), pointers are pointer-sized and 32-bit fields
// stay 32-bit, so on a 32-bit target every size and offset is the host's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh/unaligned.h"

// The calling convention of the exports. The 32-bit Windows host's convention is chosen
// at build time; everywhere else it is the platform's C convention. The attributes are
// spelled __cdecl__ and so on: <windows.h> defines cdecl as an empty macro, which would
// otherwise drop the attribute from the types in the files that include it.
#if defined(_WIN32) && !defined(_WIN64)
#if defined(LINTAVOR_CONV_CDECL)
#define LINTAVOR_CALL __attribute__((__cdecl__))
#elif defined(LINTAVOR_CONV_REGISTER)
#define LINTAVOR_CALL __attribute__((__regparm__(3)))
#else
#define LINTAVOR_CALL __attribute__((__stdcall__))
#endif
#else
#define LINTAVOR_CALL
#endif

namespace lintavor {

struct TTypeEntry {
  Unaligned<std::int32_t> Code;  // 23: a TTriStrips mesh
  Unaligned<void*> Detail;       // released by Free_DLL_Descr for output entries; null here
};

struct TTypeList {
  Unaligned<std::int32_t> Count;
  Unaligned<TTypeEntry*> Types;
};

struct TModuleDescr {
  Unaligned<std::int32_t> Kind;
  Unaligned<char*> Name;
  Unaligned<char*> Prefix;
  Unaligned<TTypeList*> Inputs;
  Unaligned<TTypeList*> Outputs;
};

struct TDLLDescr {
  Unaligned<std::int32_t> Count;
  Unaligned<TModuleDescr*> Modules;
};

struct TDataItem {
  Unaligned<std::int32_t> DataType;
  Unaligned<void*> Data;
  Unaligned<std::int32_t> Attr;
  Unaligned<std::int32_t> ExtraA;
  Unaligned<std::int32_t> ExtraB;
  Unaligned<std::int32_t> Mark;
};

struct TDataList {
  Unaligned<std::int32_t> Count;
  Unaligned<TDataItem*> Items;
  Unaligned<std::uint32_t> Extra;
};

struct TSetupParams {
  Unaligned<std::uint8_t> Force;   // any non-zero value means set
  Unaligned<std::int32_t> Method;  // 0 RN, 1 LNRN, 2 LS, 3 LNLN, 4 LNLS
};

struct TSetupBlock {
  Unaligned<TSetupParams*> Data;
  Unaligned<std::int32_t> Size;  // always 5 in a block that the module made
};

constexpr std::size_t kHostPtr = sizeof(void*);
static_assert(sizeof(TTypeEntry) == 4 + kHostPtr && offsetof(TTypeEntry, Detail) == 4);
static_assert(sizeof(TTypeList) == 4 + kHostPtr && offsetof(TTypeList, Types) == 4);
static_assert(sizeof(TModuleDescr) == 4 + 4 * kHostPtr && offsetof(TModuleDescr, Name) == 4 &&
              offsetof(TModuleDescr, Prefix) == 4 + kHostPtr &&
              offsetof(TModuleDescr, Inputs) == 4 + 2 * kHostPtr &&
              offsetof(TModuleDescr, Outputs) == 4 + 3 * kHostPtr);
static_assert(sizeof(TDLLDescr) == 4 + kHostPtr && offsetof(TDLLDescr, Modules) == 4);
static_assert(sizeof(TDataItem) == 20 + kHostPtr && offsetof(TDataItem, Data) == 4 &&
              offsetof(TDataItem, Attr) == 4 + kHostPtr &&
              offsetof(TDataItem, ExtraA) == 8 + kHostPtr &&
              offsetof(TDataItem, ExtraB) == 12 + kHostPtr &&
              offsetof(TDataItem, Mark) == 16 + kHostPtr);
static_assert(sizeof(TDataList) == 8 + kHostPtr && offsetof(TDataList, Items) == 4 &&
              offsetof(TDataList, Extra) == 4 + kHostPtr);
static_assert(sizeof(TSetupParams) == 5 && offsetof(TSetupParams, Method) == 1);
static_assert(sizeof(TSetupBlock) == 4 + kHostPtr && offsetof(TSetupBlock, Size) == kHostPtr);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TDLLDescr) == 8 && sizeof(TModuleDescr) == 20 && sizeof(TTypeList) == 8 &&
              sizeof(TTypeEntry) == 8 && sizeof(TDataList) == 12 && sizeof(TDataItem) == 24 &&
              sizeof(TSetupBlock) == 8);
#else
static_assert(sizeof(TDLLDescr) == 12 && sizeof(TModuleDescr) == 36 && sizeof(TTypeList) == 12 &&
              sizeof(TTypeEntry) == 12 && sizeof(TDataList) == 16 && sizeof(TDataItem) == 28 &&
              sizeof(TSetupBlock) == 12);
#endif

// Signatures of the eight exports, for hosts that resolve them by name.
using GetModulesFn = TDLLDescr* LINTAVOR_CALL (*)();
using FreeDllDescrFn = std::int32_t LINTAVOR_CALL (*)(TDLLDescr*);
using MainModuleFn = TDataList* LINTAVOR_CALL (*)(TSetupBlock*, TDataList*, void*);
using SetupFn = TSetupBlock* LINTAVOR_CALL (*)(TSetupBlock*);
using FreeDataFn = std::int32_t LINTAVOR_CALL (*)(void*);
using FreeSetupDataFn = std::int32_t LINTAVOR_CALL (*)(TSetupBlock*);
using FreeStateFn = std::int32_t LINTAVOR_CALL (*)(void*);
using HelpFn = const char* LINTAVOR_CALL (*)();

// Endings that follow a module's Prefix in the names of its exports.
constexpr const char* kMainModuleEnding = "_MAIN_MODULE_FUNC";
constexpr const char* kSetupEnding = "_SETUP_FUNC";
constexpr const char* kFreeDataEnding = "_FREE_DATA";
constexpr const char* kFreeSetupDataEnding = "_FREE_SETUP_DATA";
constexpr const char* kFreeStateEnding = "_FREE_STATE";
constexpr const char* kHelpEnding = "_HELP_FUNC";

}  // namespace lintavor
