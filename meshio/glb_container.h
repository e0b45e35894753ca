// The binary glTF container: a 12-byte header, a JSON chunk and an optional BIN chunk,
// each chunk 4-byte aligned.
#pragma once

#include <string>
#include <string_view>

namespace meshio {

struct GlbChunks {
  std::string_view json;
  std::string_view bin;
  bool has_bin = false;
};

// The chunks of a GLB file (views into bytes). Throws Error (without a file name) when the
// header or a chunk's length does not hold.
GlbChunks SplitGlb(const std::string& bytes);

// A GLB file of a JSON text (padded with spaces) and, when has_bin, a BIN chunk (padded
// with zeros). Throws Error when the file would pass 4 GiB.
std::string JoinGlb(const std::string& json, const std::string& bin, bool has_bin);

// JoinGlb that builds the file in bin's own block when that has room for all of it, so
// that the BIN chunk is not held twice; otherwise as JoinGlb.
std::string JoinGlb(const std::string& json, std::string&& bin, bool has_bin);

}  // namespace meshio
