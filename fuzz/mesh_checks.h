// What every mesh a reader returns must hold, for the fuzz targets: a failed check aborts
// with the finding's name, which libFuzzer reports with the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "meshio/mesh.h"

namespace fuzz {

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

inline bool IsVertex(std::int32_t index, const meshio::Mesh& mesh) {
  return index >= 0 && static_cast<std::size_t>(index) < mesh.vertices.size();
}

// Normals none or one per vertex, and every triangle's and strip's index one of the vertices.
inline void CheckMesh(const meshio::Mesh& mesh) {
  if (!mesh.normals.empty() && mesh.normals.size() != mesh.vertices.size()) {
    Finding("normals without one per vertex");
  }
  for (const meshio::Triangle& t : mesh.triangles) {
    for (int k = 0; k < 3; ++k) {
      if (!IsVertex(t[k], mesh)) Finding("a triangle index outside the vertices");
    }
  }
  for (const meshio::Strip& s : mesh.strips) {
    for (const std::int32_t v : s.indices) {
      if (!IsVertex(v, mesh)) Finding("a strip index outside the vertices");
    }
  }
}

}  // namespace fuzz
