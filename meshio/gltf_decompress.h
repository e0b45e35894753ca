// A glTF document with its compressed parts decoded in place: every buffer view of
// EXT_meshopt_compression or KHR_meshopt_compression (meshopt_decode.h) and every primitive
// of KHR_draco_mesh_compression (draco_decode.h) gets its decoded bytes in one new buffer,
// as a data URI, with views and accessors that name them as any glTF file would. The
// fallback buffers that no view names any more are left out, and so are the extensions
// that nothing uses any more, from extensionsUsed and extensionsRequired. Everything else
// stays as the document has it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace meshio {

// The bytes of buffer b of the file. Throws Error.
using BufferBytes = std::function<std::string(std::size_t b)>;

// Decodes what doc holds compressed; adds to decoded a line for each primitive or view
// decoded, and to unused_views the views of Draco data, which nothing names once decoded.
// False (and doc untouched) when nothing in it is compressed. Throws Error (without a file
// name).
bool DecompressGltf(nlohmann::ordered_json& doc, const BufferBytes& bytes,
                    std::vector<std::string>& decoded, std::vector<std::size_t>& unused_views);

}  // namespace meshio
