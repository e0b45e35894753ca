/*
 * Steps a 64-bit state by a constant and mixes a copy into each output.
 */
#include "engine/random.h"

#include <chrono>

namespace lintavor {

double TRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The largest result is 1 - 2^-53, so 1 is never returned.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace lintavor
