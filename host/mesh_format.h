// The mesh file formats by name: what a file's extension or a --from/--to word means, and
// which of them orvu writes.
#pragma once

#include <optional>
#include <string>

namespace orvu {

enum class MeshFormat { kPly, kObj, kOff, kStl, kGltf, kGlb };

// The lower-case extension of path without the dot ("" when it has none).
std::string Extension(const std::string& path);

// "ply", "obj", "off", "stl", "gltf", "glb" (any case), or none.
std::optional<MeshFormat> FormatNamed(const std::string& word);
const char* FormatName(MeshFormat f);
bool IsGltf(MeshFormat f);

// Whether orvu writes the format (EncodeResults).
bool CanWrite(MeshFormat f);
// The names of the formats orvu reads, or of those it writes, joined by separator and the
// last two by last ("ply, obj or glb").
std::string FormatNames(bool writable, const std::string& separator, const std::string& last);

}  // namespace orvu
