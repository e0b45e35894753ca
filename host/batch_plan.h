// Which files a run over many files takes and where each one's output goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/mesh_format.h"

namespace orvu {

struct BatchItem {
  std::string input;
  std::string relative;     // its path below the INPUT given (a file input: its name)
  std::string output;       // empty when refused
  std::uint64_t bytes = 0;  // of the input, to weigh the progress
  std::string refused;      // why the item cannot run, when it cannot
};

// The items for inputs (files, and folders whose mesh files are taken by extension, sorted;
// with recursive their subfolders too, through links, each folder once, but never out_dir
// itself). Each output is out_dir/NAME.to, keeping the path below a folder input. An item
// is refused when its output would replace any input or another item's output, its format
// is unknown, or it cannot be read: a missing input, a dangling link, a link loop, a folder
// or other entry named like a mesh file that is not one, a folder that cannot be listed.
std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs, const std::string& out_dir,
                                 MeshFormat to, bool recursive);

}  // namespace orvu
