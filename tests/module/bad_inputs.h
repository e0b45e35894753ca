// The malformed setup blocks and inputs that a run must turn into a clear failure of one
// phase, with the lines that phase reports.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/module/host_records.h"

namespace lintavor::testing {

extern const std::vector<std::string> kSetupLines;
extern const std::vector<std::string> kExchangeLines;
extern const std::vector<std::string> kStripLines;

struct TBadInput {
  std::string Name;
  // Builds the input and the block (Block stays null for a run without one).
  std::function<void(THostInput&, THostBlock&)> Make;
  const std::vector<std::string>* Lines;
};

const std::vector<TBadInput>& BadInputs();

inline void PrintTo(const TBadInput& c, std::ostream* os) { *os << c.Name; }

}  // namespace lintavor::testing
