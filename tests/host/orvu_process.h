// Runs the built orvu binary as a user would, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace orvu_test {

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs orvu with args in a clean environment: no display, XDG_CONFIG_HOME = config.
// stdin_path, when given, becomes its standard input.
// display, when given, becomes its DISPLAY.
Outcome RunOrvu(const std::vector<std::string>& args, const std::string& config,
                const std::string& stdin_path = "/dev/null", const std::string& display = "");

// RunOrvu started through a launcher: launcher[0] (a path) runs with the rest of launcher,
// then orvu's path and args, as setpriv does for a run as another user.
Outcome RunOrvuThrough(const std::vector<std::string>& launcher,
                       const std::vector<std::string>& args, const std::string& config);

// A new empty folder under the build tree's temporary area.
std::string TempFolder(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace orvu_test
