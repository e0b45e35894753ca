// The commands of orvu; each returns the process's exit status and reports its errors on
// standard error.
#pragma once

#include <string>
#include <vector>

#include "host/cli.h"

namespace orvu {

int RunCommand(const std::vector<std::string>& args);
// orvu run with -d: each input in an orvu process of its own, since a module holds one
// engine per process.
int BatchCommand(const RunOptions& o);
int SetupCommand(const std::vector<std::string>& args);
int AboutCommand(const std::vector<std::string>& args);

}  // namespace orvu
