// glTF 2.0 out, .gltf or .glb. Each stripified primitive gets mode TRIANGLE_STRIP and one
// new index accessor: its strips joined by degenerate triangles that keep every strip's
// winding (glTF allows no restart index), in the smallest index type of at least 16 bits
// (8 bits only when allowed: WebGPU and many engines draw no 8-bit indices) whose reserved
// largest value no index reaches. Everything else of a glTF input stays as the file has
// it: its nodes, materials, extensions, other attributes, images and buffers, but for what
// the strips made unused (gltf_prune.h): the index and attribute accessors they replaced,
// the views only those named and those views' bytes in the buffers written here. New data
// goes to the BIN chunk of a .glb, after the bytes of buffer 0, or to the last embedded
// buffer of a .gltf (a new one when it has none); relative URIs are rewritten when the
// output lies in another folder.
// A primitive read without indices, or written with strip colours, gets new attribute
// accessors too, one element per vertex that its strips use. A primitive whose strips (their
// indices and, when it is welded, its vertices) would take no fewer bytes than it takes
// itself is kept as it was, with a note giving both counts, unless always_strips or
// strip_colors asks for strips everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "meshio/gltf_reader.h"
#include "meshio/mesh.h"

namespace meshio {

// A file that a .gltf output needs beside itself: its path relative to the output's folder.
struct GltfSideFile {
  std::string path;
  std::string bytes;
};

// How a glTF output's buffer views are stored.
enum class GltfCompression {
  kNone,
  kMeshopt,  // EXT_meshopt_compression (meshio/meshopt_encode.h)
};

struct GltfWriteOptions {
  bool binary = false;        // .glb
  bool strip_colors = false;  // COLOR_0 in each strip's colour, vertices split where strips meet
  std::string output;         // the path written ("-": standard output), for the URIs
  bool allow_8bit_indices = false;  // 8-bit indices where they suffice, not at least 16-bit
  bool always_strips = false;       // strips also where they take more bytes than the input
  GltfCompression compress = GltfCompression::kNone;
};

// A primitive written as it was, a triangle list, strip or fan (its strips would not pay, or
// it has none).
struct GltfKeptList {
  std::size_t primitive = 0;  // in GltfFile::primitives
  int mode = 4;               // glTF's: TRIANGLES, TRIANGLE_STRIP or TRIANGLE_FAN
  std::int64_t entries = 0;   // its indices, or its vertices in order when it has none
  bool indexed = true;
};

// What an output holds for its triangle primitives: strips where they pay, lists kept.
struct GltfWritten {
  std::int64_t indices = 0;  // index entries; a list without indices counts its vertices
  std::vector<GltfKeptList> lists;
};

// The file of a glTF input with the module's results in place: results[i] holds the strips
// of file.primitives[i]. A .gltf written to a file (not "-") holds its buffers in one file
// of its own, NAME.bin beside it for NAME.gltf, and the images that are files in the
// input's folder are copied beside it under the same relative paths: side receives both.
// A .glb holds them all itself. Adds to notes what the user should know; written (when
// given) receives what the file holds. Throws Error.
std::string WriteGltf(const GltfFile& file, const std::vector<const Mesh*>& results,
                      const GltfWriteOptions& o, std::vector<std::string>& notes,
                      std::vector<GltfSideFile>& side, GltfWritten* written = nullptr);

// A new file holding mesh as one primitive of one node: its vertices, normals and strips (its
// triangles are not read).
std::string WriteGltf(const Mesh& mesh, const GltfWriteOptions& o, std::vector<std::string>& notes,
                      GltfWritten* written = nullptr);

}  // namespace meshio
