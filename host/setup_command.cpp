/*
 * Carries out the two commands that need a module but no mesh. SetupCommand shows the module's
 * dialog and stores the record it returns, while AboutCommand prints the module's help text. Both
 * parse their arguments first, answer a request for help without loading anything, and then go
 * through Load.
 */
#include <cstdio>
#include <cstdlib>

#include "host/cli.h"
#include "host/commands.h"
#include "host/error.h"
#include "host/module_run.h"
#include "host/window_system.h"

namespace orvu {
namespace {

// The display variables must go before LoadModule, so that the library never sees them. Only
// AboutCommand gets here with no_gui set, since SetupCommand refuses it.
LoadedModule Load(const ModuleOptions& o) {
  if (o.no_gui) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  return LoadModule(o.module.empty() ? DefaultModulePath() : o.module);
}

}  // namespace

int SetupCommand(const std::vector<std::string>& args) {
  bool help = false;
  const ModuleOptions o = ParseModuleOnly(args, help);
  if (help) {
    std::fputs(SetupHelp().c_str(), stdout);
    return kExitOk;
  }
  if (o.no_gui) throw UsageError{"setup shows the module's dialog, which --no-gui would forbid"};
  const LoadedModule module = Load(o);
  // The module answers "no block" both when the user cancels and when it cannot show its
  // dialog; only the first leaves nothing to report.
  if (!HasWindowSystem()) {
    throw Error(
        "setup: no window system (no X display can be opened), so the setup dialog "
        "cannot be shown; the kept settings stay as they were");
  }
  const std::string& name = module.name;
  const std::optional<SetupRecord> kept = LoadKeptSetup(name);
  const std::optional<SetupRecord> chosen = RunSetupDialog(module, kept);
  // An empty result is a cancelled dialog, which counts as success and leaves the stored file
  // untouched.
  if (!chosen) {
    std::printf("setup cancelled: the kept settings stay as they were\n");
    return kExitOk;
  }
  StoreKeptSetup(name, *chosen);
  std::printf("kept %s, %s for %s in %s\n", MethodName(RecordMethod(*chosen)).c_str(),
              RecordForce(*chosen) ? "force" : "keep strips", name.c_str(),
              SetupFilePath(name).c_str());
  return kExitOk;
}

int AboutCommand(const std::vector<std::string>& args) {
  bool help = false;
  const ModuleOptions o = ParseModuleOnly(args, help);
  if (help) {
    std::fputs(AboutHelp().c_str(), stdout);
    return kExitOk;
  }
  const char* text = Load(o).help();
  // A module that returns no text prints as an empty line.
  std::string about = text != nullptr ? text : "";
  // The module's lines end in CR LF; a terminal wants LF.
  for (std::size_t at = about.find("\r\n"); at != std::string::npos; at = about.find("\r\n", at))
    about.erase(at, 1);
  std::printf("%s\n", about.c_str());
  return kExitOk;
}

}  // namespace orvu
