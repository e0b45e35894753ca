#include <cstdio>
#include <cstdlib>

#include "host/cli.h"
#include "host/commands.h"
#include "host/module_run.h"

namespace orvu {
namespace {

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
  const LoadedModule module = Load(o);
  const std::string& name = module.name;
  const std::optional<SetupRecord> kept = LoadKeptSetup(name);
  const std::optional<SetupRecord> chosen = RunSetupDialog(module, kept);
  if (!chosen) {
    std::printf("setup cancelled: the kept settings stay as they were\n");
    return kExitOk;
  }
  StoreKeptSetup(name, *chosen);
  std::printf("kept %s, %s for %s in %s\n", MethodName(RecordMethod(*chosen)).c_str(),
              RecordForce(*chosen) ? "force" : "keep strips", name.c_str(), SetupFilePath(name).c_str());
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
  std::string about = text != nullptr ? text : "";
  // The module's lines end in CR LF; a terminal wants LF.
  for (std::size_t at = about.find("\r\n"); at != std::string::npos; at = about.find("\r\n", at)) about.erase(at, 1);
  std::printf("%s\n", about.c_str());
  return kExitOk;
}

}  // namespace orvu
