// The host's calls into a loaded module: one run on a mesh, and the setup dialog.
#pragma once

#include <optional>

#include "host/mesh.h"
#include "host/module_loader.h"
#include "host/settings.h"

namespace orvu {

// Runs MAIN_MODULE_FUNC on a copy of input in the shared layout, with a block holding
// settings (none: a null block, the module's default), and returns a copy of the output
// mesh. Everything is released on every path: the host's list, item, mesh and block
// (the block through FREE_SETUP_DATA), the module's mesh through FREE_DATA and its state
// through FREE_STATE, and the output list and item, which the module leaves to the host.
// The host's mesh record goes as soon as the module returns, before the output is copied.
// Throws Error when the module returns no list or a malformed one.
Mesh RunModule(const LoadedModule& module, const std::optional<SetupRecord>& settings,
               const Mesh& input);

struct MovedRun {
  Mesh output;
  bool stands_for_input = false;  // input was left empty: output holds what it held
};

// RunModule on a mesh moved into the shared record (MoveToSharedRecord) rather than
// copied, so that the mesh is held once while the module runs. When the output holds the
// input's vertices, normals and triangles unchanged, as the module hands them back, input
// stays empty and the output stands for it; otherwise input holds the mesh again. Throws
// as RunModule, and input may then be left empty.
MovedRun RunModuleOnMoved(const LoadedModule& module, const std::optional<SetupRecord>& settings,
                          Mesh& input);

// SETUP_FUNC preset from the kept record: the record that the user confirmed, or none when
// the dialog was cancelled. Both blocks go back through FREE_SETUP_DATA.
std::optional<SetupRecord> RunSetupDialog(const LoadedModule& module,
                                          const std::optional<SetupRecord>& kept);

}  // namespace orvu
