// Leaves out of a glTF document what the writer made unused: the accessors it replaced and
// the buffer views that only they (or decoded Draco data) named, once nothing names them,
// and the bytes of the buffers it writes itself that no view names any more, so that a
// written file never carries what nothing in it uses. Everything else stays: objects that
// were unused in the input stay, and nothing is left out when an extension the pruner
// does not know might name an accessor or a buffer view.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace meshio {

struct PruneCandidates {
  std::vector<std::size_t> accessors;  // replaced by the writer
  std::vector<std::size_t> views;      // named by nothing once decoded (Draco's bytes)
};

// Prunes doc. bytes holds the bytes of each buffer of doc that the caller writes itself,
// compacted in place (each view keeps its offset modulo 4), and nullopt for a buffer that
// stays a file; a buffer of bytes that loses its last view is left out of doc and bytes.
void PruneGltf(nlohmann::ordered_json& doc, const PruneCandidates& candidates,
               std::vector<std::optional<std::string>>& bytes);

}  // namespace meshio
