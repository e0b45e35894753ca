// The bytes of a buffer view compressed by EXT_meshopt_compression or
// KHR_meshopt_compression, decoded by meshoptimizer: count elements of stride bytes, in the
// extension's mode, with its filter applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace meshio {

enum class MeshoptMode { kAttributes, kTriangles, kIndices };
enum class MeshoptFilter { kNone, kOctahedral, kQuaternion, kExponential };

// The extension's names ("ATTRIBUTES", "OCTAHEDRAL", ...); false for a name not known here.
bool ParseMeshoptMode(const std::string& name, MeshoptMode& mode);
bool ParseMeshoptFilter(const std::string& name, MeshoptFilter& filter);

// count * stride bytes decoded from the size bytes at data. Throws Error when the stride
// does not fit the mode or filter, or the bytes do not decode.
std::vector<std::uint8_t> DecodeMeshoptView(const std::uint8_t* data, std::size_t size,
                                            std::size_t count, std::size_t stride, MeshoptMode mode,
                                            MeshoptFilter filter);

}  // namespace meshio
