// Which files a run over many files takes and where each one's output goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/mesh_format.h"

namespace orvu {

struct BatchItem {
  std::string input;
  std::string output;       // empty when refused
  std::uint64_t bytes = 0;  // of the input, to weigh the progress
  std::string refused;      // why the item cannot run, when it cannot
};

// The items for inputs (files, and folders whose mesh files are taken by extension, sorted;
// with recursive their subfolders too, but never out_dir itself). Each output is
// out_dir/NAME.to, keeping the path below a folder input. An item is refused when its
// output would replace any input or another item's output, or its format is unknown.
// Throws Error when an input does not exist.
std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs, const std::string& out_dir,
                                 MeshFormat to, bool recursive);

}  // namespace orvu
