/*
 * Builds the OBJ text in one string: vertices, normals if any, then an f line per strip triangle,
 * whose corners name those earlier lines by position.
 */
#include "meshio/obj_writer.h"

#include <charconv>

#include "engine/strip_triangles.h"

namespace meshio {
namespace {

void Append(std::string& out, double v) {
  char text[32];
  // With no format given, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so text has room.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  out += ' ';
  out.append(text, static_cast<std::size_t>(end - text));
}

// Normals run parallel to vertices, so one number names both: index 4 gives " 5//5", or " 5"
// without normals.
void AppendCorner(std::string& out, std::int32_t index, bool normals) {
  const std::string n = std::to_string(index + 1);  // OBJ counts from 1
  out += ' ';
  out += n;
  if (normals) {
    out += "//";
    out += n;
  }
}

}  // namespace

std::string WriteObj(const Mesh& mesh) {
  const bool normals = !mesh.normals.empty();
  std::string out = "# written by orvu: the triangles of " + std::to_string(mesh.strips.size()) +
                    " triangle strips\n";
  for (const Vertex& v : mesh.vertices) {
    out += 'v';
    Append(out, v.X), Append(out, v.Y), Append(out, v.Z);
    out += '\n';
  }
  for (const Vertex& n : mesh.normals) {
    out += "vn";
    Append(out, n.X), Append(out, n.Y), Append(out, n.Z);
    out += '\n';
  }
  // Faces come from the strips alone; mesh.triangles is not read.
  for (const Strip& strip : mesh.strips) {
    lintavor::ForEachStripTriangle(
        strip.indices.data(), strip.indices.size(),
        [&](std::int32_t a, std::int32_t b, std::int32_t c, std::size_t) {
          out += 'f';
          for (const std::int32_t v : {a, b, c}) AppendCorner(out, v, normals);
          out += '\n';
        });
  }
  return out;
}

}  // namespace meshio
