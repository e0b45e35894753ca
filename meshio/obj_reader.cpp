#include "meshio/obj_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "meshio/error.h"
#include "meshio/fan.h"
#include "meshio/text_cursor.h"

namespace meshio {
namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
// Beyond any index a mesh can hold.
constexpr std::int64_t kOutside = kMaxCount;

// A face that names a vertex or normal not read yet: it is checked once the file is read.
struct ForwardFace {
  long line;
  std::int64_t vertex;  // the largest index it names
  std::int64_t normal;  // the same for normals, -1 for none
};

struct ObjReader {
  ObjReader(std::string_view bytes, const std::string& name)
      : c(bytes, name, '#'),
        file(name),
        most_lines(static_cast<std::int64_t>(bytes.size() / 7 + 1)) {}

  TextCursor c;
  const std::string& file;
  Mesh mesh;
  std::vector<meshio::Vertex> normals;
  std::vector<std::int64_t> normal_of;  // per vertex, from the first corner naming one; -1 for none
  std::vector<std::int32_t> corners;
  std::vector<ForwardFace> forward;
  // No file holds more "v 0 0 0" lines than this: the bound keeps the per-vertex normal
  // table that forward indices grow within the file's size.
  std::int64_t most_lines;

  void Vertex() {
    meshio::Vertex p{};
    p.X = c.NumberOnLine("a coordinate");
    p.Y = c.NumberOnLine("a coordinate");
    p.Z = c.NumberOnLine("a coordinate");
    // A weight or a colour may follow; each must still be a number.
    for (std::string_view t = c.TokenOnLine(); !t.empty(); t = c.TokenOnLine()) {
      double extra;
      if (!ParseNumber(t, extra)) Unexpected("a number", t);
    }
    if (static_cast<std::int64_t>(mesh.vertices.size()) == kMaxCount)
      c.Fail("more vertices than a mesh can hold");
    mesh.vertices.push_back(p);
  }

  void Normal() {
    meshio::Vertex n{};
    n.X = c.NumberOnLine("a normal component");
    n.Y = c.NumberOnLine("a normal component");
    n.Z = c.NumberOnLine("a normal component");
    const std::string_view t = c.TokenOnLine();
    if (!t.empty()) Unexpected("the end of the normal", t);
    if (static_cast<std::int64_t>(normals.size()) == kMaxCount)
      c.Fail("more normals than a mesh can hold");
    normals.push_back(n);
  }

  // One index of a corner: 1-based, or negative counting back from the last of count read.
  // Returns it 0-based, or kOutside for one before the first or past any the file could
  // hold; an index past the end stays so. All are refused once the file is read, after any
  // face with too few corners.
  std::int64_t Index(std::string_view text, std::size_t count, std::string_view corner) {
    const std::int64_t i = RawIndex(text, corner);
    if (i > 0) return i - 1 < most_lines ? i - 1 : kOutside;
    const std::int64_t back = static_cast<std::int64_t>(count) + i;
    return back < 0 ? kOutside : back;
  }

  std::int64_t RawIndex(std::string_view text, std::string_view corner) {
    std::int64_t i;
    if (!ParseInteger(text, i) || i == 0) BadCorner(corner);
    return i;
  }

  [[noreturn]] void BadCorner(std::string_view corner) const {
    std::string what = "\"";
    what.append(corner).append(
        "\" is not a face corner (v, v/vt, v//vn or v/vt/vn, indices from 1)");
    c.Fail(what);
  }

  [[noreturn]] void Unexpected(const char* expected, std::string_view found) const {
    std::string what = "expected ";
    what.append(expected).append(", found \"").append(found).append("\"");
    c.Fail(what);
  }

  std::string VertexRange() const {
    return "a vertex index out of range (the file has " + std::to_string(mesh.vertices.size()) +
           " vertices)";
  }

  void Face() {
    corners.clear();
    std::int64_t max_vertex = -1;
    std::int64_t max_normal = -1;
    for (std::string_view t = c.TokenOnLine(); !t.empty(); t = c.TokenOnLine()) {
      const std::size_t slash = t.find('/');
      const std::int64_t v = Index(t.substr(0, slash), mesh.vertices.size(), t);
      std::int64_t n = -1;
      if (slash != std::string_view::npos) {
        const std::string_view rest = t.substr(slash + 1);
        const std::size_t second = rest.find('/');
        // A texture index is checked for form only: the mesh has no texture coordinates.
        if (second != 0) RawIndex(rest.substr(0, second), t);
        if (second != std::string_view::npos) n = Index(rest.substr(second + 1), normals.size(), t);
      }
      max_vertex = std::max(max_vertex, v);
      max_normal = std::max(max_normal, n);
      corners.push_back(static_cast<std::int32_t>(v));
      if (n >= 0 && v < kOutside) {
        if (static_cast<std::size_t>(v) >= normal_of.size())
          normal_of.resize(static_cast<std::size_t>(v) + 1, -1);
        if (normal_of[static_cast<std::size_t>(v)] < 0) normal_of[static_cast<std::size_t>(v)] = n;
      }
    }
    if (corners.size() < 3) c.Fail("a face with " + std::to_string(corners.size()) + " vertices");
    // Later vertices and normals may still bring a face's indices into range.
    if (max_vertex >= static_cast<std::int64_t>(mesh.vertices.size()) ||
        max_normal >= static_cast<std::int64_t>(normals.size())) {
      forward.push_back({c.line(), max_vertex, max_normal});
    }
    if (mesh.triangles.size() + corners.size() - 2 > static_cast<std::size_t>(kMaxCount)) {
      c.Fail("more triangles than a mesh can hold");
    }
    AppendFan(mesh.triangles, corners.size(), [&](std::size_t k) { return corners[k]; });
  }

  void CheckForward() {
    for (const ForwardFace& f : forward) {
      if (f.vertex >= static_cast<std::int64_t>(mesh.vertices.size())) {
        FileError(file, f.line, VertexRange());
      }
      if (f.normal >= static_cast<std::int64_t>(normals.size()))
        FileError(file, f.line, "a normal index out of range");
    }
  }

  void KeepNormals() {
    const std::size_t count = mesh.vertices.size();
    if (count == 0 || normal_of.size() < count) return;
    for (std::size_t i = 0; i < count; ++i) {
      if (normal_of[i] < 0) return;
    }
    mesh.normals.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      mesh.normals[i] = normals[static_cast<std::size_t>(normal_of[i])];
  }
};

}  // namespace

Mesh ReadObj(std::string_view bytes, const std::string& file) {
  ObjReader r(bytes, file);
  while (!r.c.AtEnd()) {
    const std::string_view keyword = r.c.TokenOnLine();
    if (keyword == "v") {
      r.Vertex();
    } else if (keyword == "vn") {
      r.Normal();
    } else if (keyword == "f") {
      r.Face();
    }
    r.c.SkipLine();
  }
  r.CheckForward();
  r.KeepNormals();
  return std::move(r.mesh);
}

}  // namespace meshio
