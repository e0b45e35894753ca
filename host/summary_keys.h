// The names of the JSON summary's fields, for the code that writes it (SummaryJson) and the
// code that reads a worker's summary back (the batch).
#pragma once

namespace orvu::summary_key {

inline constexpr const char* kInput = "input";
inline constexpr const char* kFormat = "format";
inline constexpr const char* kInputNormals = "input_normals";
inline constexpr const char* kInputStrips = "input_strips";
inline constexpr const char* kModule = "module";
inline constexpr const char* kSettings = "settings";

// A mesh's strip figures, at the top level and in each method trial and part.
inline constexpr const char* kTriangles = "triangles";
inline constexpr const char* kVertices = "vertices";
inline constexpr const char* kStrips = "strips";
inline constexpr const char* kStripIndices = "strip_indices";
inline constexpr const char* kIndicesPerTriangle = "indices_per_triangle";
inline constexpr const char* kWrittenIndices = "written_indices";
inline constexpr const char* kJoinedIndices = "joined_indices";
inline constexpr const char* kRestartIndices = "restart_indices";
inline constexpr const char* kSwapVertices = "swap_vertices";
inline constexpr const char* kLongestStrip = "longest_strip";
inline constexpr const char* kMeanStrip = "mean_strip";

inline constexpr const char* kIndexBuffer = "index_buffer";
inline constexpr const char* kBestBy = "best_by";

// vertex_cache: {input, strips, optimised}, each {indices, fifo16, fifo32}, each FIFO
// {acmr, atvr}; strips is named kStrips above.
inline constexpr const char* kVertexCache = "vertex_cache";
inline constexpr const char* kCacheInput = "input";
inline constexpr const char* kCacheOptimised = "optimised";
inline constexpr const char* kIndices = "indices";
inline constexpr const char* kFifo16 = "fifo16";
inline constexpr const char* kFifo32 = "fifo32";
inline constexpr const char* kAcmr = "acmr";
inline constexpr const char* kAtvr = "atvr";
// With --method cache or --best-by acmr, strips' fifo_n: {cache_size, acmr}.
inline constexpr const char* kFifoN = "fifo_n";
inline constexpr const char* kCacheSize = "cache_size";

inline constexpr const char* kTimeMs = "time_ms";
inline constexpr const char* kTimeRead = "read";
inline constexpr const char* kTimeModule = "module";
inline constexpr const char* kTimeCache = "cache";
inline constexpr const char* kTimeCheck = "check";
inline constexpr const char* kTimeWrite = "write";

inline constexpr const char* kChecked = "checked";
inline constexpr const char* kDegenerateUnchecked = "degenerate_unchecked";
inline constexpr const char* kInconsistentEdges = "inconsistent_edges";
inline constexpr const char* kWindingFlips = "winding_flips";
inline constexpr const char* kFirstFlip = "first_flip";

// methods: one per method of --method best; parts: one per glTF primitive.
inline constexpr const char* kMethods = "methods";
inline constexpr const char* kMethod = "method";
inline constexpr const char* kModuleMs = "module_ms";
inline constexpr const char* kBest = "best";
inline constexpr const char* kParts = "parts";
inline constexpr const char* kLabel = "label";
// A part that a glTF output keeps as it was: kept_as its glTF mode ("TRIANGLES", ...) and
// its written_indices (its vertices in order when it has no indices), beside the strips'
// figures.
inline constexpr const char* kKeptAs = "kept_as";

inline constexpr const char* kSkipped = "skipped";
inline constexpr const char* kDecoded = "decoded";
inline constexpr const char* kNotes = "notes";
inline constexpr const char* kWritten = "written";

}  // namespace orvu::summary_key
