// A mesh as the files hold it: plain arrays that the readers fill and the writers read.
#pragma once

#include <cstdint>
#include <vector>

namespace meshio {

// One position or one normal.
struct Vertex {
  double X, Y, Z;
};

// Three vertex indices, the triangle's corners in order.
struct Triangle {
  std::int32_t V[3];
  std::int32_t& operator[](int k) { return V[k]; }
  std::int32_t operator[](int k) const { return V[k]; }
};

struct Strip {
  std::vector<std::int32_t> indices;  // vertex indices in strip order
  float color[4] = {0, 0, 0, 0};
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<Vertex> normals;  // empty, or one per vertex
  std::vector<Triangle> triangles;
  std::vector<Strip> strips;
};

}  // namespace meshio
