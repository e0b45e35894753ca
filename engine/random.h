// The engine's pseudo-random generator: splitmix64, small and fast, with a fixed sequence for
// every seed so that a seeded run is reproducible on every platform.
#pragma once

#include <cstdint>

namespace lintavor {

class TRandom {
 public:
  // Restarts the sequence from seed.
  void Seed(std::uint64_t seed) { state_ = seed; }

  // The next value, uniform in [0, 1): the top 53 bits of the next 64-bit output.
  double Next();

 private:
  std::uint64_t state_ = 0;
};

// A seed taken from the clock, different from run to run.
std::uint64_t ClockSeed();

}  // namespace lintavor
