// A stand-in for the desktop's opener: an xdg-open script first on PATH that appends the
// number of its arguments and its first argument, as one line, to a record file.
#pragma once

#include <string>
#include <vector>

namespace lintavor::testing {

class TOpenerStandIn {
 public:
  TOpenerStandIn();   // puts the script first on PATH
  ~TOpenerStandIn();  // restores PATH and removes the script and its record
  TOpenerStandIn(const TOpenerStandIn&) = delete;
  TOpenerStandIn& operator=(const TOpenerStandIn&) = delete;

  // The record's lines ("<count> <first argument>"), once it holds count of them or after
  // seconds, whichever comes first.
  std::vector<std::string> WaitForCalls(std::size_t count, double seconds) const;

 private:
  std::string dir_, record_, old_path_;
};

}  // namespace lintavor::testing
