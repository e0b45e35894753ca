#include "meshio/off_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "meshio/fan.h"
#include "meshio/progress_report.h"
#include "meshio/text_cursor.h"

namespace meshio {
namespace {

struct OffHeader {
  bool normals = false;
  std::int64_t vertices = 0, faces = 0;
};

// "[ST][C][N]OFF"; the 4D and n-dimensional forms are not meshes of this host.
OffHeader ReadHeader(TextCursor& c) {
  std::string_view key = c.Token();
  OffHeader h;
  if (key.size() < 3 || key.substr(key.size() - 3) != "OFF") c.Fail("not an OFF file");
  std::string_view prefix = key.substr(0, key.size() - 3);
  if (prefix.substr(0, 2) == "ST") prefix.remove_prefix(2);
  if (!prefix.empty() && prefix.front() == 'C') prefix.remove_prefix(1);
  if (!prefix.empty() && prefix.front() == 'N') {
    h.normals = true;
    prefix.remove_prefix(1);
  }
  if (!prefix.empty()) c.Fail("unsupported OFF header \"" + std::string(key) + "\"");
  h.vertices = c.Integer("the vertex count");
  h.faces = c.Integer("the face count");
  c.Integer("the edge count");
  if (h.vertices < 0 || h.faces < 0) c.Fail("negative counts");
  if (h.vertices > std::numeric_limits<std::int32_t>::max()) c.Fail("too many vertices");
  // Every vertex takes at least "0 0 0" and a line end, every face "3 0 0 0".
  const std::uint64_t rest = c.size() - c.offset() + 1;
  if (static_cast<std::uint64_t>(h.vertices) > rest / 6 ||
      static_cast<std::uint64_t>(h.faces) >
          (rest - 6 * static_cast<std::uint64_t>(h.vertices)) / 8) {
    c.Fail("the header announces " + std::to_string(h.vertices) + " vertices and " +
           std::to_string(h.faces) + " faces, more than the file can hold");
  }
  c.SkipLine();
  return h;
}

Vertex ReadTriple(TextCursor& c, const char* what) {
  Vertex v;
  v.X = c.NumberOnLine(what);
  v.Y = c.NumberOnLine(what);
  v.Z = c.NumberOnLine(what);
  return v;
}

// True when v is a whole number from lo to hi. Checked before v is converted to an
// integer, which NaN or a value out of range would make undefined.
bool IsWholeIn(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

// A number in the shortest form that reads back the same, for messages.
std::string Written(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Positions the cursor at the first token of the next line that has one.
void NextRecord(TextCursor& c, const char* what) {
  if (c.AtEnd()) c.Fail(std::string("the file ends where ") + what + " was expected");
}

}  // namespace

Mesh ReadOff(std::string_view bytes, const std::string& file, const Progress& progress,
             std::vector<std::string>* notes) {
  TextCursor c(bytes, file, '#');
  const OffHeader h = ReadHeader(c);
  Mesh mesh;
  mesh.vertices.reserve(static_cast<std::size_t>(h.vertices));
  if (h.normals) mesh.normals.reserve(static_cast<std::size_t>(h.vertices));
  mesh.triangles.reserve(static_cast<std::size_t>(h.faces));
  const auto report = [&](std::size_t done) {
    if (progress) progress("parsing", done, bytes.size());
  };
  report(0);
  // One record per line: what follows the coordinates (colours, texture) is skipped.
  for (std::int64_t i = 0; i < h.vertices; ++i) {
    NextRecord(c, "a vertex");
    mesh.vertices.push_back(ReadTriple(c, "a coordinate"));
    if (h.normals) mesh.normals.push_back(ReadTriple(c, "a normal component"));
    c.SkipLine();
    report(c.offset());
  }
  std::vector<std::int32_t> face;
  for (std::int64_t i = 0; i < h.faces; ++i) {
    NextRecord(c, "a face");
    const double n = c.NumberOnLine("the face's vertex count");
    if (!IsWholeIn(n, 3, static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
      c.Fail("a face needs at least 3 vertices");
    }
    face.clear();
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(n); ++k) {
      const double index = c.NumberOnLine("a vertex index");
      if (!IsWholeIn(index, 0, static_cast<double>(h.vertices) - 1)) {
        c.Fail("vertex index " + Written(index) + " is not below the vertex count " +
               std::to_string(h.vertices));
      }
      face.push_back(static_cast<std::int32_t>(index));
    }
    AppendFan(mesh.triangles, face.size(), [&](std::size_t k) { return face[k]; });
    c.SkipLine();
    report(c.offset());
  }
  // More after the header's faces (a count not updated as faces were added): the header's
  // count is taken, as the other readers take their headers' counts.
  if (!c.AtEnd() && notes != nullptr) {
    c.Token();
    notes->push_back(file + ": line " + std::to_string(c.line()) + ": more after the " +
                     std::to_string(h.faces) + " faces the header announces; left out");
  }
  if (mesh.triangles.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    c.Fail("more triangles than a mesh can hold");
  }
  return mesh;
}

}  // namespace meshio
