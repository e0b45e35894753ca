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

// A new empty folder under the build tree's temporary area.
std::string TempFolder(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace orvu_test
