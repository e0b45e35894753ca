/*
 * Reads OBJ text from memory into a mesh of triangles, with normals where the whole mesh has them.
 * The library parses the bytes first; then FaceLines scans the same bytes for face statements,
 * because the parsed shapes do not tell which line a face came from. ReadObj walks the parsed
 * faces with a running number that indexes this list, which gives errors their line and shows at
 * the end whether a face was lost. The code after each FileError call relies on that call not
 * returning.
 */
#include "host/io/obj_reader.h"

#include <tiny_obj_loader.h>

#include <istream>
#include <limits>
#include <streambuf>

#include "host/error.h"

namespace orvu {
namespace {

// Lets the library read the bytes in memory without another copy.
struct MemoryBuffer : std::streambuf {
  // The stream base wants mutable pointers, but this buffer is only read from. It does not own the
  // bytes, which must outlive it, and since nothing refills the buffer, reading ends after the
  // last byte.
  explicit MemoryBuffer(std::string_view bytes) {
    char* first = const_cast<char*>(bytes.data());
    setg(first, first, first + bytes.size());
  }
};

// The "f" statements of the file: their lines and how many corners each names. The
// library skips faces of fewer than three corners without a word; these find them.
struct FaceLine {
  long line;
  int corners;
};

std::vector<FaceLine> FaceLines(std::string_view bytes) {
  std::vector<FaceLine> faces;
  long line = 1;
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::size_t p = bytes.find_first_not_of(" \t", start);
    // The search for p can run past this line's end, hence the test against end. The blank
    // required after the f keeps out other words that begin with that letter.
    if (p < end && bytes[p] == 'f' && p + 1 < end &&
        (bytes[p + 1] == ' ' || bytes[p + 1] == '\t')) {
      int corners = 0;
      // Corners are runs of non-blank characters: "f 1/1 2/2 3/3" gives 3. Counting \r as blank
      // keeps a CRLF ending from adding one.
      for (std::size_t q = p + 1; q < end;) {
        q = bytes.find_first_not_of(" \t\r", q);
        if (q >= end) break;
        ++corners;
        q = bytes.find_first_of(" \t\r", q);
      }
      faces.push_back({line, corners});
    }
    start = end + 1;
  }
  return faces;
}

// Gives 0 when the number lies past the list, the same value ReadObj passes for errors that
// concern no particular line.
long LineOf(const std::vector<FaceLine>& faces, std::size_t face) {
  return face < faces.size() ? faces[face].line : 0;
}

}  // namespace

Mesh ReadObj(std::string_view bytes, const std::string& file) {
  MemoryBuffer buffer(bytes);
  std::istream in(&buffer);
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::string warn, err;
  // Materials are not read: orvu carries geometry only.
  if (!tinyobj::LoadObj(&attrib, &shapes, nullptr, &warn, &err, &in, nullptr,
                        /*triangulate=*/false, /*default_vcols_fallback=*/false)) {
    FileError(file, 0, err.empty() ? "cannot be read as OBJ" : err);
  }
  const std::size_t vertex_count = attrib.vertices.size() / 3;
  const std::size_t normal_count = attrib.normals.size() / 3;
  // Triangles store their vertex indices as 32-bit signed integers.
  if (vertex_count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    FileError(file, 0, "more vertices than a mesh can hold");
  }
  const std::vector<FaceLine> face_lines = FaceLines(bytes);
  for (const FaceLine& f : face_lines) {
    // This must come before the walk below: a face dropped by the library would shift the
    // numbering, and later errors would name the wrong lines.
    if (f.corners < 3)
      FileError(file, f.line, "a face with " + std::to_string(f.corners) + " vertices");
  }
  Mesh mesh;
  mesh.vertices.resize(vertex_count);
  for (std::size_t i = 0; i < vertex_count; ++i) {
    mesh.vertices[i] =
        TVertex{attrib.vertices[3 * i], attrib.vertices[3 * i + 1], attrib.vertices[3 * i + 2]};
  }
  // The normal each vertex gets from the first corner that names one; -1 for none.
  std::vector<std::int64_t> normal_of(vertex_count, -1);
  // Counts on across shapes, since the line list covers the whole file.
  std::size_t face = 0;
  for (const tinyobj::shape_t& shape : shapes) {
    const tinyobj::mesh_t& m = shape.mesh;
    std::size_t corner = 0;
    for (const unsigned char n : m.num_face_vertices) {
      // The library counts a face's corners in a byte: a sum that falls short of the index
      // list means a face of more than 255 corners was cut.
      if (corner + n > m.indices.size()) break;
      if (n < 3)
        FileError(file, LineOf(face_lines, face), "a face with " + std::to_string(n) + " vertices");
      for (std::size_t k = 0; k < n; ++k) {
        const tinyobj::index_t& ix = m.indices[corner + k];
        if (ix.vertex_index < 0 || static_cast<std::size_t>(ix.vertex_index) >= vertex_count) {
          FileError(file, LineOf(face_lines, face),
                    "a vertex index out of range (the file has " + std::to_string(vertex_count) +
                        " vertices)");
        }
        // Only the upper bound is an error, because a negative index means that the corner names
        // no normal.
        if (ix.normal_index >= static_cast<int>(normal_count)) {
          FileError(file, LineOf(face_lines, face), "a normal index out of range");
        }
        if (ix.normal_index >= 0 && normal_of[static_cast<std::size_t>(ix.vertex_index)] < 0) {
          normal_of[static_cast<std::size_t>(ix.vertex_index)] = ix.normal_index;
        }
      }
      const std::int32_t first = m.indices[corner].vertex_index;
      // Splits the face into a fan around its first corner, keeping the winding: corners a b c d e
      // give abc, acd and ade, so n corners make n - 2 triangles.
      for (std::size_t k = 1; k + 1 < n; ++k) {
        mesh.triangles.push_back(TTriangle{
            {first, m.indices[corner + k].vertex_index, m.indices[corner + k + 1].vertex_index}});
      }
      corner += n;
      ++face;
    }
    if (corner != m.indices.size()) {
      FileError(file, LineOf(face_lines, face), "a face with more than 255 vertices");
    }
  }
  // Both scans must agree on the number of faces, or some geometry would be missing unnoticed.
  if (face != face_lines.size()) {
    FileError(file, 0,
              "the OBJ library read " + std::to_string(face) + " of the file's " +
                  std::to_string(face_lines.size()) + " faces");
  }
  if (mesh.triangles.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    FileError(file, 0, "more triangles than a mesh can hold");
  }
  // Normals are kept for all vertices or for none. A single vertex without one, even a vertex that
  // no face uses, leaves mesh.normals empty, as does a file without vertices.
  bool every_vertex = vertex_count > 0;
  for (const std::int64_t n : normal_of) every_vertex = every_vertex && n >= 0;
  if (every_vertex) {
    mesh.normals.resize(vertex_count);
    for (std::size_t i = 0; i < vertex_count; ++i) {
      const auto n = static_cast<std::size_t>(normal_of[i]);
      mesh.normals[i] =
          TVertex{attrib.normals[3 * n], attrib.normals[3 * n + 1], attrib.normals[3 * n + 2]};
    }
  }
  return mesh;
}

}  // namespace orvu
