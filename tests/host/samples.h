// Small meshes in every format orvu reads: a unit cube of 8 vertices and 6 quads (12
// triangles once fanned), written the ways real files write it.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvu_test {

constexpr int kCubeVertices = 8;
constexpr int kCubeTriangles = 12;

inline const char* kCubeCorners[kCubeVertices] = {"0 0 0", "1 0 0", "1 1 0", "0 1 0",
                                                  "0 0 1", "1 0 1", "1 1 1", "0 1 1"};
inline const int kCubeQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

inline std::string CubeObj() {
  std::string s = "# a cube\no cube\n";
  for (const char* c : kCubeCorners) s += std::string("v ") + c + "\n";
  for (const char* c : kCubeCorners) s += std::string("vn ") + c + "\n";
  for (const auto& q : kCubeQuads) {
    s += "f";
    for (int i : q) {
      const std::string n = std::to_string(i + 1);
      s += ' ';
      s += n;
      s += "//";
      s += n;
    }
    s += "\n";
  }
  return s;
}

// header: "OFF", "COFF", "NOFF"...; comments and colours in the places real files put them.
inline std::string CubeOff(const std::string& header) {
  const bool colour = header.find('C') != std::string::npos,
             normals = header.find('N') != std::string::npos;
  std::string s = "# made by hand\n" + header + "\n# counts\n8 6 12\n";
  for (const char* c : kCubeCorners) {
    s += c;
    if (normals) s += " 0 0 1";
    if (colour) s += " 0.5 0.5 0.5 1";
    s += "  # corner\n";
  }
  for (const auto& q : kCubeQuads) {
    s += "4";
    for (int i : q) {
      s += ' ';
      s += std::to_string(i);
    }
    s += colour ? " 255 0 0\n" : "\n";
  }
  return s;
}

inline std::string CubeAsciiPly() {
  std::string s =
      "ply\nformat ascii 1.0\ncomment hand made\nelement vertex 8\nproperty float x\n"
      "property float y\n"
      "property float z\nelement material 1\nproperty uchar red\nproperty list uchar int junk\n"
      "element face 6\nproperty list uchar int vertex_indices\nend_header\n";
  for (const char* c : kCubeCorners) s += std::string(c) + "\n";
  s += "200 3 1 2 3\n";
  for (const auto& q : kCubeQuads) {
    s += '4';
    for (int i : q) {
      s += ' ';
      s += std::to_string(i);
    }
    s += '\n';
  }
  return s;
}

template <class T>
void Put(std::string& s, T v, bool big) {
  char raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof v);
  if (big) {
    for (std::size_t i = 0; i < sizeof raw / 2; ++i) std::swap(raw[i], raw[sizeof raw - 1 - i]);
  }
  s.append(raw, sizeof raw);
}

// Binary, with the properties in an unusual order and types: nz ny nx before z y x,
// ushort counts and uint indices, and an unknown element with a list in the middle.
inline std::string CubeBinaryPly(bool big) {
  std::string s =
      std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
      " 1.0\nelement vertex 8\nproperty float nz\nproperty float ny\nproperty float nx\n"
      "property double z\nproperty short flags\nproperty double y\nproperty double x\n"
      "element extra 2\nproperty list uchar short values\n"
      "element face 6\nproperty list ushort uint vertex_indices\nend_header\n";
  for (int i = 0; i < kCubeVertices; ++i) {
    const double x = i == 1 || i == 2 || i == 5 || i == 6, y = i == 2 || i == 3 || i == 6 || i == 7,
                 z = i >= 4;
    Put<float>(s, 1, big), Put<float>(s, 0, big), Put<float>(s, 0, big);
    Put<double>(s, z, big), Put<std::int16_t>(s, -1, big), Put<double>(s, y, big),
        Put<double>(s, x, big);
  }
  for (int e = 0; e < 2; ++e)
    Put<std::uint8_t>(s, 2, big), Put<std::int16_t>(s, 7, big), Put<std::int16_t>(s, 8, big);
  for (const auto& q : kCubeQuads) {
    Put<std::uint16_t>(s, 4, big);
    for (int i : q) Put<std::uint32_t>(s, static_cast<std::uint32_t>(i), big);
  }
  return s;
}

// Two triangles per quad, each corner written out, as STL does.
inline std::string CubeAsciiStl() {
  std::string s = "solid cube\n";
  for (const auto& q : kCubeQuads) {
    for (const auto& t :
         {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
      s += "  facet normal 0 0 0\n    outer loop\n";
      for (int i : t) s += std::string("      vertex ") + kCubeCorners[i] + "\n";
      s += "    endloop\n  endfacet\n";
    }
  }
  return s + "endsolid cube\n";
}

// A binary STL whose 80-byte header starts with "solid", as some writers do.
inline std::string CubeBinaryStl() {
  std::string s = "solid but binary";
  s.resize(80, ' ');
  Put<std::uint32_t>(s, kCubeTriangles, false);
  for (const auto& q : kCubeQuads) {
    for (const auto& t :
         {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
      for (int k = 0; k < 3; ++k) Put<float>(s, 0, false);
      for (int i : t) {
        // -0 for zero coordinates of every other triangle: welded all the same.
        const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
        const float c[3] = {static_cast<float>(kCubeCorners[i][0] - '0'),
                            static_cast<float>(kCubeCorners[i][2] - '0'),
                            static_cast<float>(kCubeCorners[i][4] - '0')};
        for (float v : c) Put<float>(s, v == 0 ? sign * 0.0f : v, false);
      }
      s += std::string(2, '\0');
    }
  }
  return s;
}

// A good file of the format tables: its name, its bytes and what it holds.
struct GoodFile {
  const char* name;
  std::string bytes;
  int vertices, triangles;
  bool normals;
};

inline void PrintTo(const GoodFile& f, std::ostream* os) { *os << f.name; }

// A file that its reader refuses, and what the error must say after "FILE: ".
struct BadFile {
  const char* name;
  std::string bytes;
  const char* message;
};

inline void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

// The cube in each format and layout above.
inline std::vector<GoodFile> CubeFiles() {
  return {{"cube.obj", CubeObj(), 8, 12, true},
          {"cube.off", CubeOff("OFF"), 8, 12, false},
          {"cube_c.off", CubeOff("COFF"), 8, 12, false},
          {"cube_n.off", CubeOff("NOFF"), 8, 12, true},
          {"cube_ascii.ply", CubeAsciiPly(), 8, 12, false},
          {"cube_le.ply", CubeBinaryPly(false), 8, 12, true},
          {"cube_be.ply", CubeBinaryPly(true), 8, 12, true},
          {"cube_ascii.stl", CubeAsciiStl(), 8, 12, false},
          {"cube_binary.stl", CubeBinaryStl(), 8, 12, false}};
}

// A table case's name for GoogleTest: the file's name, '_' for what is not a letter or digit.
struct FileCaseName {
  template <class Info>
  std::string operator()(const Info& i) const {
    std::string n = i.param.name;
    for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
  }
};

}  // namespace orvu_test
