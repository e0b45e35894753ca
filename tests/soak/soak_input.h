// One soak run's input, drawn at random as a host might hand it over: a generated mesh of
// 0 to 50 000 triangles, with or without normals, auxiliary data and strips of its own, a
// method and a force flag (or no setup block at all), and on request a flaw that the
// module must refuse.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/module/host_records.h"

namespace lintavor::soak {

constexpr std::int32_t kMaxTriangles = 50000;

struct TSoakInput {
  testing::THostInput Input;
  testing::THostBlock Block;  // Block stays null for a run with the module's default
  std::string Description;    // what was drawn, for a failure message
  bool Oriented = false;      // the strips must then keep each triangle's winding
  // For a flawed input, the lines of the phase that must refuse it; null otherwise.
  const std::vector<std::string>* RefusalLines = nullptr;
};

// Draws the next input from random; flawed asks for one the module must refuse.
TSoakInput MakeSoakInput(std::mt19937_64& random, bool flawed);

// Releases the host's list, item, mesh and block.
void ReleaseSoakInput(TSoakInput& input);

}  // namespace lintavor::soak
