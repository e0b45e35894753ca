// Child processes run a few at a time, their standard output and error collected whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orvu {

struct WorkerResult {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out, err;
  double seconds = 0;
};

// Runs each command (argv[0] the program's path) with standard input from /dev/null, at
// most parallel at once, in order of the list. done(i, result) is called as command i
// ends; tick() about ten times a second while any runs. A command that cannot start ends
// with exit_code -1 and the reason in err.
void RunWorkers(const std::vector<std::vector<std::string>>& commands, int parallel,
                const std::function<void(std::size_t, WorkerResult&)>& done,
                const std::function<void()>& tick);

}  // namespace orvu
