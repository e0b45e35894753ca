// Mesh files by format: which reader or writer a file name or a --from/--to word means.
#pragma once

#include <optional>
#include <string>

#include "host/mesh.h"

namespace orvu {

enum class MeshFormat { kPly, kObj, kOff, kStl };

// "ply", "obj", "off", "stl" (any case), or none.
std::optional<MeshFormat> FormatNamed(const std::string& word);
const char* FormatName(MeshFormat f);

// Reads path ("-": standard input) as the format. Throws Error naming the file.
Mesh ReadMeshFile(const std::string& path, MeshFormat format);

// Whether EncodeMesh writes the format.
bool CanWrite(MeshFormat f);
// The names of the formats orvu reads, or of those EncodeMesh writes, joined by separator
// ("ply or obj").
std::string FormatNames(const std::string& separator, bool writable);

// The bytes of the mesh in an output format (PLY or OBJ). Throws Error for the others.
std::string EncodeMesh(const Mesh& mesh, MeshFormat format, bool ascii_ply);

}  // namespace orvu
