/*
 * Builds a PLY file in one string from a mesh. The header text comes first and fixes the order and
 * types of all that follows; vertices, triangles and strips then go through one small writer that
 * emits raw bytes or text. A change to a header line therefore needs the same change in the
 * matching Value calls.
 */
#include "meshio/ply_writer.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "meshio/error.h"

namespace meshio {
namespace {

// Value copies numbers as they lie in memory, so the host's byte order becomes the file's.
static_assert(std::endian::native == std::endian::little, "binary PLY is written little endian");

class Out {
 public:
  Out(std::string& bytes, bool ascii) : bytes_(bytes), ascii_(ascii) {}

  // In binary the size of T is the size in the file, so callers must pass exactly the type the
  // header declares. In ASCII, to_chars writes the shortest text that reads back as the same
  // value.
  template <class T>
  void Value(T v) {
    if (!ascii_) {
      char raw[sizeof(T)];
      std::memcpy(raw, &v, sizeof v);
      bytes_.append(raw, sizeof raw);
      return;
    }
    if (!first_) bytes_ += ' ';
    first_ = false;
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    bytes_.append(text, static_cast<std::size_t>(end - text));
  }
  void EndElement() {
    if (ascii_) bytes_ += '\n';
    first_ = true;
  }

 private:
  std::string& bytes_;
  bool ascii_;
  bool first_ = true;
};

// Strips without indices carry nothing and would read back as no strip: they are left out.
std::vector<const Strip*> StripsToWrite(const Mesh& mesh) {
  // Points into mesh.strips, so the mesh must outlive the result.
  std::vector<const Strip*> strips;
  for (const Strip& s : mesh.strips) {
    if (!s.indices.empty()) strips.push_back(&s);
  }
  return strips;
}

std::size_t StripEntries(const std::vector<const Strip*>& strips) {
  std::size_t n = 0;
  // One separator per strip, less the last: strips of 4 and 3 indices give 5 + 4 - 1 = 8.
  for (const Strip* s : strips) n += s->indices.size() + 1;
  return strips.empty() ? 0 : n - 1;
}

}  // namespace

std::string WritePly(const Mesh& mesh, bool ascii) {
  // Normals are later read by vertex index, so a mesh that has some needs one per vertex.
  const bool normals = !mesh.normals.empty();
  const std::vector<const Strip*> strips = StripsToWrite(mesh);
  const std::size_t entries = StripEntries(strips);
  if (entries > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("the strips have too many indices for one PLY list");
  }
  std::string bytes = "ply\nformat ";
  bytes += ascii ? "ascii 1.0\n" : "binary_little_endian 1.0\n";
  bytes += "comment written by orvu\n";
  bytes += "element vertex " + std::to_string(mesh.vertices.size()) + "\n";
  bytes += "property double x\nproperty double y\nproperty double z\n";
  if (normals) bytes += "property double nx\nproperty double ny\nproperty double nz\n";
  bytes += "element face " + std::to_string(mesh.triangles.size()) + "\n";
  bytes += "property list uchar int vertex_indices\n";
  if (!strips.empty()) {
    bytes += "element tristrips 1\n";
    bytes += "property list int int vertex_indices\n";
    bytes += "property list int float strip_color\n";
  }
  bytes += "end_header\n";
  // Sizes are for binary: 24 bytes per three doubles, 13 per face (1 + 3 * 4), 16 per color and 8
  // for two list lengths.
  bytes.reserve(bytes.size() + mesh.vertices.size() * (normals ? 48 : 24) +
                mesh.triangles.size() * 13 + entries * 4 + strips.size() * 16 + 8);
  Out out(bytes, ascii);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    out.Value(v.X), out.Value(v.Y), out.Value(v.Z);
    if (normals) {
      const Vertex& n = mesh.normals[i];
      out.Value(n.X), out.Value(n.Y), out.Value(n.Z);
    }
    out.EndElement();
  }
  for (const Triangle& t : mesh.triangles) {
    out.Value(std::uint8_t{3});
    out.Value(t[0]), out.Value(t[1]), out.Value(t[2]);
    out.EndElement();
  }
  // The header announced no tristrips element in this case, so nothing may follow the faces.
  if (strips.empty()) return bytes;
  out.Value(static_cast<std::int32_t>(entries));
  for (std::size_t s = 0; s < strips.size(); ++s) {
    if (s > 0) out.Value(std::int32_t{-1});
    for (const std::int32_t i : strips[s]->indices) out.Value(i);
  }
  out.Value(static_cast<std::int32_t>(4 * strips.size()));
  for (const Strip* s : strips) {
    for (const float c : s->color) out.Value(c);
  }
  out.EndElement();
  return bytes;
}

}  // namespace meshio
