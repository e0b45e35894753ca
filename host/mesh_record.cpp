/*
 * Copies meshes into the record that crosses to the module and back again, as raw bytes where the
 * element types differ. MakeRecord builds a record and hands it to the caller, or releases it when
 * a step fails. On the way back Take holds each count against the array's real length before it
 * reads, and MeshOfRecord tests the indices if asked to. SameVerticesAndTriangles compares two
 * records in place, without turning either into a mesh.
 */
#include "host/mesh_record.h"

#include <cstring>
#include <type_traits>

#include "host/error.h"

namespace orvu {
namespace {

using namespace lintavor;

// The mesh files' vertices and triangles are laid out as the record's, so that they cross
// as bytes.
template <class E, class F>
constexpr bool kSameLayout =
    sizeof(E) == sizeof(F) && std::is_trivially_copyable_v<E>&& std::is_trivially_copyable_v<F>;
// Size and trivial copying are all that is tested here. The order and meaning of the members must
// be kept equal by hand, since a swap of two would still compile.
static_assert(kSameLayout<lintavor::TVertex, meshio::Vertex> &&
              kSameLayout<lintavor::TTriangle, meshio::Triangle>);

template <class E, class F>
void Fill(Unaligned<E*>& field, const std::vector<F>& from) {
  static_assert(kSameLayout<E, F>);
  // Sizes the array first; its pointer is read from the field only afterwards.
  SetLength(field, static_cast<std::int64_t>(from.size()));
  // An empty vector may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!from.empty())
    std::memcpy(static_cast<void*>(field.get()), from.data(), from.size() * sizeof(E));
}

[[noreturn]] void Malformed(const std::string& what) {
  throw Error("the module's output mesh is malformed: " + what);
}

// The first count elements of array as To.
template <class To, class E>
std::vector<To> Take(const E* array, std::int32_t count, const char* what) {
  if (count < 0) Malformed(std::string("a negative ") + what + " count");
  // An array longer than its count is accepted and cut: a count of 8 takes 8 of 10 elements, while
  // a count of 10 over 8 elements throws.
  if (Length(array) < count) {
    Malformed(std::string(what) + " holds " + std::to_string(Length(array)) +
              " elements for a count of " + std::to_string(count));
  }
  // Elements that are already of type To are copied by their constructor and need not be trivially
  // copyable.
  if constexpr (std::is_same_v<To, E>) {
    return std::vector<To>(array, array + count);
  } else {
    static_assert(kSameLayout<To, E>);
    std::vector<To> to(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(to.data(), array, to.size() * sizeof(E));
    return to;
  }
}

// The record of mesh; with kMove each of mesh's arrays goes as soon as it is copied, and
// mesh is left empty on every path.
template <bool kMove, class M>
TTriStrips* MakeRecord(M& mesh) {
  // Swaps with an empty temporary, because clear() would keep the memory. Releasing each array
  // right after its copy avoids holding the whole mesh twice.
  const auto release = [](auto& array) {
    if constexpr (kMove) std::remove_reference_t<decltype(array)>().swap(array);
  };
  TTriStrips* record = CreateTriStrips();
  try {
    // Both counts are read before the arrays are copied, since a move empties mesh.vertices and
    // mesh.triangles on the way. The strips below follow the same order.
    record->VertexCount = static_cast<std::int32_t>(mesh.vertices.size());
    record->TriangleCount = static_cast<std::int32_t>(mesh.triangles.size());
    Fill(record->Vertices, mesh.vertices);
    release(mesh.vertices);
    Fill(record->Triangles, mesh.triangles);
    release(mesh.triangles);
    if (!mesh.normals.empty()) {
      record->HasNormals = 1;
      Fill(record->Normals, mesh.normals);
      release(mesh.normals);
    }
    SetLength(record->Strips, static_cast<std::int64_t>(mesh.strips.size()));
    record->StripCount = static_cast<std::int32_t>(mesh.strips.size());
    for (std::size_t i = 0; i < mesh.strips.size(); ++i) {
      TStrip& strip = record->Strips.get()[i];
      strip.Count = static_cast<std::int32_t>(mesh.strips[i].indices.size());
      for (int c = 0; c < 4; ++c) strip.Color[c] = mesh.strips[i].color[c];
      Fill(strip.Vertices, mesh.strips[i].indices);
      release(mesh.strips[i].indices);
    }
  } catch (...) {
    // The record is not yet the caller's, so it is released here with whatever was filled in. A
    // moved mesh has already lost some arrays, so the rest goes too and no half mesh is left.
    ReleaseTriStrips(record);
    if constexpr (kMove) mesh = Mesh();
    throw;
  }
  if constexpr (kMove) mesh = Mesh();
  return record;
}

// Whether the first count elements of a and b are there and the same bytes.
template <class E>
bool SameElements(const E* a, const E* b, std::int32_t count) {
  // Counts of 0 or less have nothing to compare and pass as equal, before any length is asked for.
  if (count <= 0) return true;
  if (Length(a) < count || Length(b) < count) return false;
  // Two records that share an array are equal without a look at its bytes.
  return a == b || std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(E)) == 0;
}

// Valid indices run from 0 to vertex_count - 1: with 8 vertices, 7 passes and 8 throws.
void CheckIndex(std::int32_t v, std::int32_t vertex_count, const std::string& where) {
  if (v < 0 || v >= vertex_count) {
    Malformed(where + " uses vertex " + std::to_string(v) + " of " + std::to_string(vertex_count));
  }
}

// The record's arrays as a mesh; with kCheckIndices every index is checked too.
template <bool kCheckIndices>
Mesh MeshOfRecord(const TTriStrips& record) {
  Mesh mesh;
  const std::int32_t vertex_count = record.VertexCount;
  mesh.vertices = Take<meshio::Vertex>(record.Vertices.get(), vertex_count, "Vertices");
  mesh.triangles =
      Take<meshio::Triangle>(record.Triangles.get(), record.TriangleCount, "Triangles");
  // Normals have no count of their own: there must be one for each vertex.
  if (record.HasNormals != 0)
    mesh.normals = Take<meshio::Vertex>(record.Normals.get(), vertex_count, "Normals");
  if constexpr (kCheckIndices) {
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
      for (int k = 0; k < 3; ++k)
        CheckIndex(mesh.triangles[t][k], vertex_count, "triangle " + std::to_string(t));
    }
  }
  // StripCount 0 or less: no strips.
  const std::int32_t strip_count = record.StripCount > 0 ? record.StripCount.get() : 0;
  const std::vector<TStrip> strips = Take<TStrip>(record.Strips.get(), strip_count, "Strips");
  mesh.strips.resize(strips.size());
  for (std::size_t s = 0; s < strips.size(); ++s) {
    const std::string name = "strip " + std::to_string(s);
    // Each strip's count is held against its own array, and the strip's name goes into the
    // message, as in "strip 2 holds 5 elements for a count of 9".
    mesh.strips[s].indices =
        Take<std::int32_t>(strips[s].Vertices.get(), strips[s].Count, name.c_str());
    for (int c = 0; c < 4; ++c) mesh.strips[s].color[c] = strips[s].Color[c];
    if constexpr (kCheckIndices) {
      // No value is set aside as a separator inside a strip: -1 is refused like any other index
      // out of range.
      for (const std::int32_t v : mesh.strips[s].indices) CheckIndex(v, vertex_count, name);
    }
  }
  return mesh;
}

}  // namespace

TTriStrips* ToSharedRecord(const Mesh& mesh) { return MakeRecord<false>(mesh); }

TTriStrips* MoveToSharedRecord(Mesh& mesh) { return MakeRecord<true>(mesh); }

bool SameVerticesAndTriangles(const TTriStrips& a, const TTriStrips& b) {
  const std::int32_t vertices = a.VertexCount;
  // Compared as yes or no, so that two different nonzero flags still agree.
  const bool normals = a.HasNormals != 0;
  if (vertices != b.VertexCount || a.TriangleCount != b.TriangleCount ||
      normals != (b.HasNormals != 0)) {
    return false;
  }
  // The counts of a serve for both records, as they were found equal above. Strips are left out of
  // the comparison.
  return SameElements(a.Vertices.get(), b.Vertices.get(), vertices) &&
         SameElements(a.Triangles.get(), b.Triangles.get(), a.TriangleCount) &&
         (!normals || SameElements(a.Normals.get(), b.Normals.get(), vertices));
}

Mesh FromSharedRecord(const TTriStrips& record) { return MeshOfRecord<true>(record); }

// Counts are still held against the array lengths; only the index tests are skipped, so the caller
// must not take the indices as checked.
Mesh CopyOfSharedRecord(const TTriStrips& record) { return MeshOfRecord<false>(record); }

}  // namespace orvu
