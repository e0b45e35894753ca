// Mesh files by format: the reader or writer of each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/mesh.h"
#include "host/mesh_format.h"
#include "meshio/gltf_reader.h"
#include "meshio/gltf_writer.h"

namespace orvu {

using meshio::GltfFile;
using meshio::GltfPrimitive;

// What a mesh file holds: one mesh, or one per glTF primitive together with the file
// itself, for writing it back.
struct MeshInput {
  std::vector<Mesh> meshes;
  std::vector<std::string> labels;       // one per mesh, empty for a file of one mesh
  std::shared_ptr<const GltfFile> gltf;  // for glTF inputs
  std::vector<std::string> notes;        // what the reader left out
};

// Reads path ("-": standard input) as the format. Throws Error naming the file, also when
// it is empty and when it changed (was cut short) while it was read.
MeshInput ReadMeshInput(const std::string& path, MeshFormat format);

// Reads a file of one mesh: a glTF file's primitives become one mesh.
Mesh ReadMeshFile(const std::string& path, MeshFormat format);

// The bytes of the mesh in PLY or OBJ. Throws Error for the others.
std::string EncodeMesh(const Mesh& mesh, MeshFormat format, bool ascii_ply);

struct EncodeOptions {
  bool ascii_ply = false;
  bool strip_colors = false;        // glTF: COLOR_0 in the strips' colours
  std::string path;                 // where the bytes go ("-": standard output)
  bool allow_8bit_indices = false;  // glTF: 8-bit indices where they suffice
  bool always_strips = false;       // glTF: strips also where they take more bytes
  meshio::GltfCompression compress = meshio::GltfCompression::kNone;  // glTF: its views
};

// The bytes of an output file for the results of a run on input (results[i] from
// input.meshes[i]): PLY and OBJ hold the results as one mesh; glTF writes a glTF input
// back with the strips in place, and any other input as a new file; side receives the files
// a .gltf output needs beside itself (meshio/gltf_writer.h). Adds what the user should know
// to notes; written (when given) receives what a glTF output holds. Throws Error.
std::string EncodeResults(const MeshInput& input, const std::vector<Mesh>& results,
                          MeshFormat format, const EncodeOptions& o,
                          std::vector<std::string>& notes, std::vector<meshio::GltfSideFile>& side,
                          meshio::GltfWritten* written = nullptr);

// The meshes as one: vertices, triangles and strips one after another, renumbered;
// normals only when every mesh has them.
Mesh CombineMeshes(const std::vector<Mesh>& meshes);

}  // namespace orvu
