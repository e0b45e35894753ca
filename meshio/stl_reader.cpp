/*
 * Turns the bytes of an STL file into an indexed mesh. ReadStl picks one of two parsers by the
 * file's size. Both hand each corner to a Welder, which appends new positions to the mesh's
 * vertices and returns the index to store in the triangle. A triangle joins the mesh only after
 * its three corners are accepted, and a refused file ends in an exception, so no partly read mesh
 * is returned.
 */
#include "meshio/stl_reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "meshio/error.h"
#include "meshio/progress_report.h"
#include "meshio/text_cursor.h"

namespace meshio {
namespace {

constexpr std::size_t kBinaryHeader = 84;
// 12 bytes of normal, 3 x 12 of corners and 2 of attributes.
constexpr std::size_t kBinaryFacet = 50;

using Key = std::array<std::uint32_t, 3>;

// Multiplies and xors the three words in turn, so swapped coordinates hash differently as a rule.
// The last shift folds high bits into the low ones.
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = k[0];
    h = h * 0x9E3779B97F4A7C15ull ^ k[1];
    h = h * 0x9E3779B97F4A7C15ull ^ k[2];
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Numbers welded positions in the order of their first use.
class Welder {
 public:
  explicit Welder(Mesh& mesh) : mesh_(mesh) {}

  // The vertex index of a position; false for NaN coordinates.
  bool Add(const float p[3], std::int32_t& index) {
    Key key;
    for (int i = 0; i < 3; ++i) {
      // Refused before anything is inserted, so a failed Add leaves both the map and the mesh as
      // they were.
      if (std::isnan(p[i])) return false;
      const float c = p[i] == 0.0f ? 0.0f : p[i];  // -0 and +0 are the same place
      // Keys compare as bit patterns. With NaN refused and -0 turned into +0, equal bits mean
      // equal floats.
      std::memcpy(&key[static_cast<std::size_t>(i)], &c, 4);
    }
    // The vertex count before the push is the index the new vertex will get: corners A, B, A give
    // 0, 1, 0.
    const auto [it, fresh] =
        index_.try_emplace(key, static_cast<std::int32_t>(mesh_.vertices.size()));
    if (fresh)
      mesh_.vertices.push_back(
          Vertex{p[0] == 0 ? 0.0 : p[0], p[1] == 0 ? 0.0 : p[1], p[2] == 0 ? 0.0 : p[2]});
    index = it->second;
    return true;
  }
  void Reserve(std::size_t corners) { index_.reserve(corners); }

 private:
  Mesh& mesh_;
  std::unordered_map<Key, std::int32_t, KeyHash> index_;
};

// The product is taken in 64 bits, since 50 times a large 32-bit count would wrap. A count of 2
// needs exactly 184 bytes.
bool IsBinary(std::string_view bytes) {
  if (bytes.size() < kBinaryHeader) return false;
  std::uint32_t n;
  std::memcpy(&n, bytes.data() + 80, 4);
  return bytes.size() == kBinaryHeader + kBinaryFacet * static_cast<std::uint64_t>(n);
}

Mesh ReadBinary(std::string_view bytes, const std::string& file, const Progress& progress) {
  // IsBinary has accepted the size, so the subtraction cannot wrap and the division is exact. A
  // file of 84 bytes gives an empty mesh.
  const std::size_t n = (bytes.size() - kBinaryHeader) / kBinaryFacet;
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    FileError(file, 0, "more triangles than a mesh can hold");
  }
  Mesh mesh;
  mesh.triangles.reserve(n);
  Welder welder(mesh);
  // Only a hint to limit rehashing: a closed mesh has about half as many distinct positions as
  // triangles, and the map still grows if there are more.
  welder.Reserve(n);
  if (progress) progress("parsing", 0, bytes.size());
  for (std::size_t t = 0; t < n; ++t) {
    // Each facet: a normal (not used: the mesh keeps per-vertex normals only), three corners,
    // two attribute bytes.
    const char* facet = bytes.data() + kBinaryHeader + t * kBinaryFacet;
    Triangle tri;
    for (int k = 0; k < 3; ++k) {
      float p[3];
      // Corners start at bytes 12, 24 and 36 of the facet. Facets lie 50 bytes apart, so the
      // floats may be unaligned and are copied out.
      std::memcpy(p, facet + 12 + 12 * k, 12);
      if (!welder.Add(p, tri.V[k])) {
        FileError(file, 0, "triangle " + std::to_string(t) + " has a corner that is not a number");
      }
    }
    mesh.triangles.push_back(tri);
    if (t % 4096 == 0 && progress) progress("parsing", t * kBinaryFacet, bytes.size());
  }
  return mesh;
}

// Token crosses lines, so an empty token here can only mean the end of the text. Fail does not
// return.
void Expect(TextCursor& c, std::string_view word) {
  const std::string_view token = c.Token();
  if (token != word) {
    c.Fail(token.empty()
               ? "the file ends where \"" + std::string(word) + "\" was expected"
               : "expected \"" + std::string(word) + "\", found \"" + std::string(token) + "\"");
  }
}

// Starts after "facet" has been consumed and reads through "endfacet", leaving the cursor at the
// next keyword.
void ReadFacet(TextCursor& c, Welder& welder, Mesh& mesh) {
  Expect(c, "normal");
  // The normal is dropped, but its three numbers must still parse to keep the cursor in step.
  for (int i = 0; i < 3; ++i) c.Float("a normal component");
  Expect(c, "outer");
  Expect(c, "loop");
  Triangle tri;
  int corners = 0;
  for (;;) {
    const std::string_view token = c.Token();
    if (token == "endloop") break;
    if (token != "vertex") {
      c.Fail(token.empty()
                 ? "the file ends inside a facet"
                 : "expected \"vertex\" or \"endloop\", found \"" + std::string(token) + "\"");
    }
    float p[3];
    for (float& v : p) v = c.Float("a coordinate");
    // Must come before the Add below, which would otherwise write to V[3].
    if (corners == 3) c.Fail("a facet with more than three vertices");
    // Float accepts the word "nan", so it is the Welder that refuses it.
    if (!welder.Add(p, tri.V[corners])) c.Fail("a vertex that is not a number");
    ++corners;
  }
  if (corners != 3) c.Fail("a facet with " + std::to_string(corners) + " vertices");
  Expect(c, "endfacet");
  mesh.triangles.push_back(tri);
}

Mesh ReadAscii(std::string_view bytes, const std::string& file, const Progress& progress) {
  TextCursor c(bytes, file);
  // Text has no zero bytes: such a file was meant to be binary, and its size is wrong.
  if (bytes.size() >= kBinaryHeader &&
      (bytes.find('\0') != std::string::npos || c.Token() != "solid")) {
    std::uint32_t n;
    std::memcpy(&n, bytes.data() + 80, 4);
    FileError(file, 0,
              "neither an ASCII STL nor a binary one: " + std::to_string(bytes.size()) +
                  " bytes are not the 84 + 50 x " + std::to_string(n) +
                  " of the triangle count in its header");
  }
  // Just one of the two checks consumes the first word: the one above for files of 84 bytes or
  // more, this one for shorter files. An empty file fails here.
  if (bytes.size() < kBinaryHeader && c.Token() != "solid") c.Fail("not an STL file");
  Mesh mesh;
  Welder welder(mesh);
  if (progress) progress("parsing", 0, bytes.size());
  // Skipped as a line, not as tokens, because a name may itself contain words such as "facet".
  c.SkipLine();  // the solid's name
  for (;;) {
    const std::string_view token = c.Token();
    if (token == "facet") {
      ReadFacet(c, welder, mesh);
    } else if (token == "endsolid") {
      c.SkipLine();
      // Blank lines after the last "endsolid" are passed over here, so they are not taken for
      // another solid.
      if (c.AtEnd()) break;
      Expect(c, "solid");  // another solid follows in the same file
      c.SkipLine();
    } else {
      c.Fail(token.empty()
                 ? "the file ends before \"endsolid\""
                 : "expected \"facet\" or \"endsolid\", found \"" + std::string(token) + "\"");
    }
    if (progress) progress("parsing", c.offset(), bytes.size());
  }
  if (mesh.triangles.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    c.Fail("more triangles than a mesh can hold");
  }
  return mesh;
}

}  // namespace

Mesh ReadStl(std::string_view bytes, const std::string& file, const Progress& progress) {
  return IsBinary(bytes) ? ReadBinary(bytes, file, progress) : ReadAscii(bytes, file, progress);
}

}  // namespace meshio
