// Buffer views of a glTF document compressed with EXT_meshopt_compression by meshoptimizer's
// encoders: the indices of triangle lists in TRIANGLES mode, other index data in INDICES
// mode, every other accessor's data in ATTRIBUTES mode, each with the fallback buffer the
// extension asks for (no bytes of its own, so the extension is required).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meshio/meshopt_decode.h"

namespace meshio {

// The count elements of stride bytes at data encoded in mode: kAttributes wants a stride
// that is a multiple of 4 and at most 256, kIndices and kTriangles one of 2 or 4 (the index
// size), kTriangles a count divisible by 3 (its triangles may come back each started at
// another corner, with its winding). Throws Error for any other stride, count or mode.
std::string EncodeMeshoptView(const std::uint8_t* data, std::size_t count, std::size_t stride,
                              MeshoptMode mode);

// Compresses the views of doc whose bytes the caller writes itself (bytes[b] set for their
// buffer) when only accessors name them, their data fits a mode and the encoding is smaller:
// TRIANGLES for a view whose accessors are all the indices of TRIANGLES primitives, each
// starting at a triangle of the view and holding whole triangles.
// Each such buffer is rebuilt from the views it keeps and the compressed data, each 4-byte
// aligned; its compressed views move to a new fallback buffer (bytes nullopt) that has their
// uncompressed size. Adds the extension to extensionsUsed and extensionsRequired when a view
// is compressed. Throws Error.
void CompressGltfViews(nlohmann::ordered_json& doc, std::vector<std::optional<std::string>>& bytes);

}  // namespace meshio
