// What a host may rely on after one run, checked in full: each returns "" when the run
// holds, or the first thing found wrong.
#pragma once

#include <string>
#include <vector>

#include "module/Orvu_Include.h"
#include "tests/module/host_records.h"
#include "tests/soak/soak_input.h"

namespace lintavor::soak {

// A run on a sound input: one item of code 23 with a new mesh that copies the input's
// counts, vertices, triangles, normals and auxiliary data, and either keeps the input's
// strips (no force, strips given) or has strips of light colours that hold every triangle
// that repeats no vertex exactly once, with its winding on an oriented mesh; nothing
// reported, and the input unchanged but for Mark, which is 0.
std::string CheckStripped(const TSoakInput& in, const TDataList* output,
                          const testing::TSnapshot& before, const std::vector<std::string>& report);

// A run on a flawed input: no list, the phase's lines reported, the input unchanged but
// for Mark, which is 0.
std::string CheckRefused(const TSoakInput& in, const TDataList* output,
                         const testing::TSnapshot& before, const std::vector<std::string>& report);

}  // namespace lintavor::soak
