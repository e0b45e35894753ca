/*
 * Records calls to xdg-open by putting a script of that name ahead of the real one. PATH belongs
 * to the whole process, so the change reaches every child started while the object lives, and
 * nested objects must end in reverse order.
 */
#include "tests/ui/opener_stand_in.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace lintavor::testing {

TOpenerStandIn::TOpenerStandIn() {
  // A writable array, because mkdtemp puts the chosen name over the X characters.
  char dir[] = "/tmp/lintavor-opener-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = dir;
  record_ = dir_ + "/record";
  const std::string script = dir_ + "/xdg-open";
  // The temporary stream closes at the end of this statement, so the script is complete before
  // anything can run it.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> '" << record_ << "'\n";
  chmod(script.c_str(), 0755);
  const char* path = std::getenv("PATH");
  old_path_ = path != nullptr ? path : "";
  setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
}

TOpenerStandIn::~TOpenerStandIn() {
  setenv("PATH", old_path_.c_str(), 1);
  unlink(record_.c_str());
  unlink((dir_ + "/xdg-open").c_str());
  // Removes only an empty directory, so the files go first.
  rmdir(dir_.c_str());
}

std::vector<std::string> TOpenerStandIn::WaitForCalls(std::size_t count, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> lines;
  while (true) {
    // Each pass reads the whole record afresh; a file not yet there gives no lines.
    lines.clear();
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= count || std::chrono::steady_clock::now() > end) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace lintavor::testing
