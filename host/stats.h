// Figures of a stripified mesh for the summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/mesh.h"

namespace orvu {

struct StripStats {
  std::int64_t triangles = 0;  // of the mesh
  std::int64_t vertices = 0;   // of the mesh
  std::int64_t strips = 0;
  std::int64_t strip_indices = 0;  // entries of all strips together
  std::int64_t swap_vertices = 0;  // repeated vertices: each makes one degenerate triple
  // One GPU index buffer: the strips joined by degenerate triangles, or cut by a restart index.
  std::int64_t joined_indices = 0;
  std::int64_t restart_indices = 0;
  std::int64_t longest = 0;  // triangles of the longest strip
  double mean = 0;           // triangles per strip
  double indices_per_triangle = 0;
};

// The forms of index buffer that strips are counted in: one GPU buffer of the strips joined
// by degenerate triangles or cut by a restart index, or the strips' own entries.
enum class IndexForm { kJoined, kRestart, kSeparate };

// "joined", "restart", "separate"; the word (exact case) back, or none.
const char* IndexFormName(IndexForm form);
std::optional<IndexForm> IndexFormNamed(const std::string& word);

StripStats MeasureStrips(const Mesh& mesh);

// The figures of several meshes together, each drawn with index buffers of its own.
void AddStats(StripStats& total, const StripStats& part);

// The count of indices in the given form, that ranks strips for it.
std::int64_t IndexCount(const StripStats& s, IndexForm form);

}  // namespace orvu
