// glTF 2.0 in, .gltf (with its buffers) and .glb, through tinygltf. Every mesh primitive
// of mode TRIANGLES, TRIANGLE_STRIP or TRIANGLE_FAN becomes a mesh of its own: POSITION
// as the vertices, NORMAL as the normals, and the triangles of its indices (8-, 16- or
// 32-bit) or of its vertices in order when it has none. Strips and fans are turned into
// triangles with their winding, leaving out the degenerate triangles that join strips.
// A primitive without indices has its identical vertices (equal in every attribute and
// morph target) welded, so that its triangles share edges. Other primitives (points,
// lines) are left as they are and listed; a file with no primitive of triangles at all is
// read with none, to be written through as it is. Compressed data (KHR_draco_mesh_compression,
// EXT_meshopt_compression, KHR_meshopt_compression) is decoded first (gltf_decompress.h),
// and the file is kept as decoded, so that it is written back uncompressed. The file itself is kept
// for writing back (gltf_writer.h); a file in which tinygltf would leave out an object that the
// writer counts on (a buffer, a view, an accessor, a mesh, a primitive or one of its attributes) is
// refused. An accessor without a buffer view reads as zeros (with its sparse values), an index
// accessor too, which tinygltf itself refuses. Every refusal, whatever a library throws, is an
// Error naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "meshio/mesh.h"
#include "meshio/progress_report.h"

namespace tinygltf {
class Model;
}

namespace meshio {

struct GltfPrimitive {
  // meshes[mesh_index].primitives[primitive_index] of the file.
  std::size_t mesh_index = 0, primitive_index = 0;
  std::string label;                  // e.g. mesh 0 "Cube", primitive 1
  std::vector<std::uint32_t> source;  // when welded: the primitive's vertex behind each mesh vertex
};

// The bytes of an external buffer, by its URI's path relative to the file. Throws Error.
using ResourceReader = std::function<std::string(const std::string& path)>;

struct GltfFile {
  std::string json;  // the JSON text as the file has it
  std::shared_ptr<const tinygltf::Model> model;
  bool binary = false;
  std::string folder;  // where the file's relative URIs start ("" for the current folder)
  std::vector<GltfPrimitive> primitives;
  std::vector<std::string> skipped;       // primitives left as they are, each with why
  std::vector<std::string> decoded;       // the compressed primitives and views decoded
  std::vector<std::size_t> unused_views;  // buffer views only compressed data named
  ResourceReader resources;  // how its URIs were read: the writer reads the images it embeds
};

// Reads the files that URIs name inside folder: relative paths only, so that a file cannot
// pull an absolute path or another scheme's resource into what orvu writes. progress
// follows the reading of each.
ResourceReader FolderResources(const std::string& folder, const Progress& progress = {});

// Parses bytes, the whole file (binary: GLB); file names it in messages. meshes receives
// the mesh of each of the file's primitives, in their order. Throws Error naming the file.
GltfFile ReadGltf(const std::string& bytes, const std::string& file, bool binary,
                  const ResourceReader& resources, std::vector<Mesh>& meshes);

}  // namespace meshio
