// Post-transform vertex cache figures of triangle orders, by meshoptimizer's FIFO model:
// ACMR (vertices transformed per triangle) and ATVR (per vertex of the mesh), for caches of
// 16 and 32 entries, beside the indices each order needs.
#pragma once

#include <cstdint>
#include <optional>

#include "host/mesh.h"

namespace orvu {

struct CacheFigures {
  std::int64_t indices = 0;  // what the order costs as an index buffer
  double acmr16 = 0, atvr16 = 0, acmr32 = 0, atvr32 = 0;
};

struct CacheReport {
  CacheFigures input;                     // the input's triangles as a list in file order
  CacheFigures strips;                    // the strips' triangles, indices the strips' entries
  std::optional<CacheFigures> optimised;  // meshoptimizer's cache-optimised list of the input
};

// Degenerate input triangles, which no strip holds, are left out of every order.
// optimise adds the optimised list (linear time, but the costliest of the three).
CacheReport MeasureCaches(const Mesh& input, const Mesh& output, bool optimise);

// ACMR of output's strips drawn in order through a FIFO cache of cache_size entries.
double StripsAcmr(const Mesh& output, unsigned cache_size);

}  // namespace orvu
