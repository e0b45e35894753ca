// The commands of orvu; each returns the process's exit status and reports its errors on
// standard error.
#pragma once

#include <string>
#include <vector>

namespace orvu {

int RunCommand(const std::vector<std::string>& args);
int SetupCommand(const std::vector<std::string>& args);
int AboutCommand(const std::vector<std::string>& args);

}  // namespace orvu
