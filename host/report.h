// What one run did, for the summary on the terminal and in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cache_stats.h"
#include "host/mesh_format.h"
#include "host/stats.h"

namespace orvu {

struct MethodTrial {  // one method of --method best, or the cache strips (kCacheStripsId)
  std::int32_t method = 0;
  StripStats stats;
  double module_ms = 0;
  double acmr = 0;  // for RunReport::cache_size, with --best-by acmr
};

struct PartReport {  // one glTF primitive, run as a mesh of its own
  std::string label;
  StripStats stats;
  std::int32_t best = -1;  // the method that --method best kept
  // A glTF output that keeps the primitive as it was (strips would not pay) holds
  // list_entries: its indices, or its vertices in order when it has none.
  std::int64_t list_entries = 0;  // 0: written as strips, or no glTF output
  bool list_indexed = true;
  int list_mode = 4;  // glTF's TRIANGLES, TRIANGLE_STRIP or TRIANGLE_FAN
};

struct RunReport {
  std::string input;
  MeshFormat format = MeshFormat::kPly;
  bool input_normals = false;
  std::int64_t input_strips = 0;
  std::string module;
  std::string settings;  // how the block was made, e.g. "LNLN, force (kept)"
  StripStats stats;
  CacheReport cache;
  double read_ms = 0, module_ms = 0, cache_ms = 0, check_ms = 0, write_ms = 0;
  bool checked = false;
  std::int64_t degenerate = 0;          // input triangles that no strip can hold
  std::int64_t inconsistent_edges = 0;  // input edges that two triangles run along alike
  std::int64_t winding_flips = 0;       // strip turns at such edges, when checked
  std::string first_flip;
  std::vector<MethodTrial> trials;
  std::int32_t best = -1;
  IndexForm index_buffer = IndexForm::kJoined;  // the form the summary leads with
  std::optional<IndexForm> best_by;             // what --method best ranked by
  bool best_by_acmr = false;                    // ... or ACMR for cache_size
  unsigned cache_size = 0;           // the FIFO of --method cache or --best-by acmr; 0: neither
  double acmr = 0;                   // the strips' ACMR for cache_size
  std::vector<PartReport> parts;     // for files of several meshes
  std::vector<std::string> decoded;  // glTF primitives and views decoded, written uncompressed
  std::vector<std::string> skipped;  // glTF primitives written back as they were, with why
  std::vector<std::string> notes;    // what a writer had to leave out or as it was
  // What a glTF output holds for the triangles (strips where they pay, lists kept); none
  // without a glTF output.
  std::optional<std::int64_t> written_indices;
  std::int64_t kept_lists = 0;
  std::vector<std::string> written;
};

// The summary as the terminal shows it, one figure a line.
std::string SummaryText(const RunReport& r);

// The same as one JSON object.
std::string SummaryJson(const RunReport& r);

}  // namespace orvu
