/*
 * Copies a host mesh into the shared record a module works on, and copies a module's record back
 * into a host mesh. Going out, counts and arrays come from the same vectors. Coming in, each count
 * is compared with its array's length before the copy, and each vertex index is checked against
 * the vertex count after it, so later code can index the mesh without checking again.
 */
#include "host/mesh_record.h"

#include <cstring>

#include "host/error.h"

namespace orvu {
namespace {

using namespace lintavor;

// An empty vector skips the copy, since its data() may be null and memcpy must not be given a null
// pointer.
template <class E>
void Fill(Unaligned<E*>& field, const std::vector<E>& from) {
  SetLength(field, static_cast<std::int64_t>(from.size()));
  if (!from.empty())
    std::memcpy(static_cast<void*>(field.get()), from.data(), from.size() * sizeof(E));
}

[[noreturn]] void Malformed(const std::string& what) {
  throw Error("the module's output mesh is malformed: " + what);
}

// A longer array is accepted and its tail ignored: a count of 5 copies the first 5 of 8 elements,
// but throws when there are only 3. The negative test comes first because -1 would pass the length
// test and then form a backward range.
template <class E>
std::vector<E> Take(const E* array, std::int32_t count, const char* what) {
  if (count < 0) Malformed(std::string("a negative ") + what + " count");
  if (Length(array) < count) {
    Malformed(std::string(what) + " holds " + std::to_string(Length(array)) +
              " elements for a count of " + std::to_string(count));
  }
  return std::vector<E>(array, array + count);
}

void CheckIndex(std::int32_t v, std::int32_t vertex_count, const std::string& where) {
  if (v < 0 || v >= vertex_count) {
    Malformed(where + " uses vertex " + std::to_string(v) + " of " + std::to_string(vertex_count));
  }
}

}  // namespace

TTriStrips* ToSharedRecord(const Mesh& mesh) {
  TTriStrips* record = CreateTriStrips();
  try {
    record->VertexCount = static_cast<std::int32_t>(mesh.vertices.size());
    record->TriangleCount = static_cast<std::int32_t>(mesh.triangles.size());
    Fill(record->Vertices, mesh.vertices);
    Fill(record->Triangles, mesh.triangles);
    if (!mesh.normals.empty()) {
      record->HasNormals = 1;
      Fill(record->Normals, mesh.normals);
    }
    SetLength(record->Strips, static_cast<std::int64_t>(mesh.strips.size()));
    record->StripCount = static_cast<std::int32_t>(mesh.strips.size());
    for (std::size_t i = 0; i < mesh.strips.size(); ++i) {
      TStrip& strip = record->Strips.get()[i];
      strip.Count = static_cast<std::int32_t>(mesh.strips[i].indices.size());
      for (int c = 0; c < 4; ++c) strip.Color[c] = mesh.strips[i].color[c];
      Fill(strip.Vertices, mesh.strips[i].indices);
    }
  } catch (...) {
    // A throw part way through would otherwise leak the record and the arrays already attached to
    // it.
    ReleaseTriStrips(record);
    throw;
  }
  return record;
}

Mesh FromSharedRecord(const TTriStrips& record) {
  Mesh mesh;
  const std::int32_t vertex_count = record.VertexCount;
  mesh.vertices = Take(record.Vertices.get(), vertex_count, "Vertices");
  mesh.triangles = Take(record.Triangles.get(), record.TriangleCount, "Triangles");
  // Normals pair with vertices by index, so they are taken with the vertex count. When HasNormals
  // is 0, mesh.normals stays empty.
  if (record.HasNormals != 0) mesh.normals = Take(record.Normals.get(), vertex_count, "Normals");
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k)
      CheckIndex(mesh.triangles[t][k], vertex_count, "triangle " + std::to_string(t));
  }
  // StripCount 0 or less: no strips.
  const std::int32_t strip_count = record.StripCount > 0 ? record.StripCount.get() : 0;
  const std::vector<TStrip> strips = Take(record.Strips.get(), strip_count, "Strips");
  mesh.strips.resize(strips.size());
  for (std::size_t s = 0; s < strips.size(); ++s) {
    const std::string name = "strip " + std::to_string(s);
    mesh.strips[s].indices = Take(strips[s].Vertices.get(), strips[s].Count, name.c_str());
    for (int c = 0; c < 4; ++c) mesh.strips[s].color[c] = strips[s].Color[c];
    for (const std::int32_t v : mesh.strips[s].indices) CheckIndex(v, vertex_count, name);
  }
  return mesh;
}

}  // namespace orvu
