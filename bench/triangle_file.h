// A plain triangle file, so that the Linux and the Windows benchmarks run on the same real
// meshes (the Windows build has no mesh readers): the vertex count and the triangle count as
// 32-bit little-endian integers, then three 32-bit vertex indices per triangle. Positions are
// not kept; the strips depend only on the triangles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/meshgen.h"

namespace lintavor::bench {

// Writes mesh's vertex count and triangles to path; throws std::runtime_error when it cannot.
inline void WriteTriangleFile(const std::string& path, const meshgen::TMeshData& mesh) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const std::int32_t counts[2] = {mesh.VertexCount,
                                  static_cast<std::int32_t>(mesh.Triangles.size())};
  bool written = std::fwrite(counts, sizeof counts, 1, file) == 1 &&
                 std::fwrite(mesh.Triangles.data(), sizeof(TTriangle), mesh.Triangles.size(),
                             file) == mesh.Triangles.size();
  written = std::fclose(file) == 0 && written;
  if (!written) throw std::runtime_error("cannot write " + path);
}

// The mesh of a file that WriteTriangleFile wrote, its positions all zero; throws
// std::runtime_error when the file is short or an index is out of range.
inline meshgen::TMeshData ReadTriangleFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  std::int32_t counts[2] = {0, 0};
  meshgen::TMeshData mesh;
  bool read = std::fread(counts, sizeof counts, 1, file) == 1 && counts[0] >= 0 && counts[1] >= 0;
  if (read) {
    mesh.Triangles.resize(static_cast<std::size_t>(counts[1]));
    read = std::fread(mesh.Triangles.data(), sizeof(TTriangle), mesh.Triangles.size(), file) ==
           mesh.Triangles.size();
  }
  std::fclose(file);
  if (!read) throw std::runtime_error(path + " is no triangle file");
  for (const TTriangle& t : mesh.Triangles) {
    for (int k = 0; k < 3; ++k) {
      if (t[k] < 0 || t[k] >= counts[0]) throw std::runtime_error(path + ": index out of range");
    }
  }
  mesh.VertexCount = counts[0];
  mesh.Positions.assign(static_cast<std::size_t>(counts[0]), TVertex{0, 0, 0});
  mesh.Oriented = false;
  return mesh;
}

}  // namespace lintavor::bench
