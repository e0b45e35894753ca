// The library's eight exports, called by the host by name. None of them lets an exception
// out: a failure ends in a report to the user and a null or 0 result.
#pragma once

#include <cstdint>

#include "module/Orvu_Include.h"

// Windows exports by the module definition file; elsewhere only these symbols are visible.
#if defined(_WIN32)
#define LINTAVOR_EXPORT
#else
#define LINTAVOR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The formatter takes the export macros for part of the return type and would move each
// name to a line of its own; the declarations stay as written.
// clang-format off

// A new descriptor list for the host to own until it calls Free_DLL_Descr; null when the
// shared heap runs out.
LINTAVOR_EXPORT lintavor::TDLLDescr* LINTAVOR_CALL Get_Modules() noexcept;

// Releases a list from Get_Modules except its TDLLDescr record and each input list's
// Types, which the host releases afterwards. Null is ignored. Returns 0.
LINTAVOR_EXPORT std::int32_t LINTAVOR_CALL Free_DLL_Descr(lintavor::TDLLDescr* list) noexcept;

// Runs the module with the host's setup block (or null for LNLN with force) on the mesh of
// the input's first item; returns a new list whose one item points to OutputMesh, or null
// after a failure. The third argument is not used.
LINTAVOR_EXPORT lintavor::TDataList* LINTAVOR_CALL Lintavor_MAIN_MODULE_FUNC(
    lintavor::TSetupBlock* setup, lintavor::TDataList* input, void* unused) noexcept;

// Shows the setup dialog preset from the block (or the default); a new block on OK, else
// null, also when no window can be shown or the heap runs out.
LINTAVOR_EXPORT lintavor::TSetupBlock* LINTAVOR_CALL Lintavor_SETUP_FUNC(
    lintavor::TSetupBlock* setup) noexcept;

// Releases the mesh of the latest run, if one is held, whatever the argument. Returns 0.
LINTAVOR_EXPORT std::int32_t LINTAVOR_CALL Lintavor_FREE_DATA(void* unused) noexcept;

// Releases a block from Lintavor_SETUP_FUNC and its record; null is ignored. Returns 0.
LINTAVOR_EXPORT std::int32_t LINTAVOR_CALL Lintavor_FREE_SETUP_DATA(
    lintavor::TSetupBlock* setup) noexcept;

// Nothing to release: the module keeps no state for the host. Returns 0.
LINTAVOR_EXPORT std::int32_t LINTAVOR_CALL Lintavor_FREE_STATE(void* unused) noexcept;

// The about text: a constant of the library, never null; the host must not change or
// release it.
LINTAVOR_EXPORT const char* LINTAVOR_CALL Lintavor_HELP_FUNC() noexcept;

// clang-format on

}  // extern "C"
