/*
 * Turns a fixed list of generated meshes into text lines that show whether any strip has changed.
 * ComputeGoldenLines drives the path: a recipe from Corpus makes the data, a new engine stripifies
 * a new mesh, and HashStrips folds the result through TFnv1a. FormatLine and ParseGoldenLines
 * carry the lines to and from text and must agree on field order and number base. The hash depends
 * on the order of the Add calls, so moving one changes the recorded value of every run.
 */
#include "tests/engine/golden_corpus.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "engine/Lintavor_main.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/meshgen.h"

namespace lintavor::golden {
namespace {

using meshgen::TMeshData;

// The standard start value and multiplier of 64-bit FNV-1a.
constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t kPrime = 0x100000001B3ull;

class TFnv1a {
 public:
  // The value's four bytes, least significant first, on every platform.
  void Add(std::uint32_t value) {
    for (int b = 0; b < 4; ++b) {
      // The xor comes before the multiplication, which is what makes this FNV-1a and not FNV-1.
      // The product wraps modulo 2^64. Shifting the value instead of reading its memory keeps byte
      // order out of it: 0x01020304 feeds 04, 03, 02, 01.
      hash_ = (hash_ ^ ((value >> (8 * b)) & 0xFFu)) * kPrime;
    }
  }
  // The conversion is modulo 2^32, so -1 feeds four 0xFF bytes.
  void Add(std::int32_t value) { Add(static_cast<std::uint32_t>(value)); }
  void Add(float value) {
    std::uint32_t bits;
    // Hashes the exact bits, so even 0.0f and -0.0f give different hashes.
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = kOffsetBasis;
};

// A grid whose VertexCount runs far beyond the vertices its triangles use.
TMeshData WithUnusedTail(TMeshData mesh, std::int32_t extra) {
  // The triangles stay as they are; Positions grows with VertexCount so that the two keep the same
  // size.
  mesh.VertexCount += extra;
  mesh.Positions.resize(static_cast<std::size_t>(mesh.VertexCount));
  return mesh;
}

// n triangles around vertex 0: one vertex with a very long incidence list.
TMeshData Fan(std::int32_t n) {
  TMeshData mesh;
  // Vertex 0 plus the rim 1 to n + 1: Fan(1000) ends with triangle (0, 1000, 1001) and has 1002
  // vertices.
  mesh.VertexCount = n + 2;
  mesh.Positions.resize(static_cast<std::size_t>(mesh.VertexCount));
  for (std::int32_t i = 0; i < n; ++i) mesh.Triangles.push_back(TTriangle{{0, 1 + i, 2 + i}});
  return mesh;
}

}  // namespace

const std::vector<TCorpusMesh>& Corpus() {
  using namespace meshgen;
  // Built once, on the first call. The entries hold functions, so a large mesh exists only while
  // its runs need it. The order matters: golden lines are compared by position, so an entry added
  // in the middle shifts all later ones.
  static const std::vector<TCorpusMesh> corpus = {
      {"grid-2x2", [] { return Grid(2, 2); }},
      {"grid-17x9", [] { return Grid(17, 9); }},
      {"grid-100x100", [] { return Grid(100, 100); }},
      {"grid-250x200", [] { return Grid(250, 200); }},
      {"shuffled-grid-17x9", [] { return Shuffled(Grid(17, 9), 1); }},
      {"shuffled-grid-100x100", [] { return Shuffled(Grid(100, 100), 2); }},
      {"shuffled-grid-250x200", [] { return Shuffled(Grid(250, 200), 3); }},
      {"torus-30x20", [] { return Torus(30, 20); }},
      {"torus-250x200", [] { return Torus(250, 200); }},
      {"shuffled-torus-100x50", [] { return Shuffled(Torus(100, 50), 4); }},
      {"sphere-20x30", [] { return Sphere(20, 30); }},
      {"sphere-100x200", [] { return Sphere(100, 200); }},
      {"shuffled-sphere-60x80", [] { return Shuffled(Sphere(60, 80), 5); }},
      {"holes-40x30", [] { return GridWithHoles(40, 30); }},
      {"holes-200x150", [] { return GridWithHoles(200, 150); }},
      {"shuffled-holes-120x90", [] { return Shuffled(GridWithHoles(120, 90), 6); }},
      {"nonmanifold-6x5", [] { return NonManifoldMix(6, 5); }},
      {"nonmanifold-60x40", [] { return NonManifoldMix(60, 40); }},
      {"shuffled-nonmanifold-30x20", [] { return Shuffled(NonManifoldMix(30, 20), 7); }},
      {"soup-2000-300", [] { return RandomSoup(2000, 300, 8); }},
      {"soup-20000-5000", [] { return RandomSoup(20000, 5000, 9); }},
      {"soup-5000-40", [] { return RandomSoup(5000, 40, 10); }},
      {"fan-1000", [] { return Fan(1000); }},
      {"grid-30x30-unused-tail", [] { return WithUnusedTail(Grid(30, 30), 100000); }},
  };
  return corpus;
}

std::uint64_t HashStrips(const TTriStrips& mesh) {
  TFnv1a fnv;
  const TStrip* strips = mesh.Strips;
  fnv.Add(mesh.StripCount.get());
  fnv.Add(Length(strips));
  for (std::int32_t i = 0; i < Length(strips); ++i) {
    const TStrip& strip = strips[i];
    const std::int32_t* vertices = strip.Vertices;
    fnv.Add(strip.Count.get());
    fnv.Add(Length(vertices));
    for (std::int32_t p = 0; p < strip.Count; ++p) fnv.Add(vertices[p]);
    for (int c = 0; c < 4; ++c) fnv.Add(strip.Color[c].get());
  }
  return fnv.Value();
}

std::vector<TGoldenLine> ComputeGoldenLines() {
  std::vector<TGoldenLine> lines;
  for (const TCorpusMesh& corpus_mesh : Corpus()) {
    const TMeshData data = corpus_mesh.Make();
    for (std::int32_t method = 0; method < kMethodCount; ++method) {
      // MakeStrips writes its strips into the mesh, so each method gets its own mesh from the same
      // data.
      testing::TMeshPtr mesh = testing::MakeMesh(data);
      // A new engine for each run keeps random state and tables of one method from reaching the
      // next.
      TEngine engine;
      engine.SeedRandom(1);
      engine.MakeStrips(mesh.get(), method);
      lines.push_back(
          {corpus_mesh.Name, kMethodNames[method], mesh->StripCount, HashStrips(*mesh)});
    }
  }
  return lines;
}

std::string FormatLine(const TGoldenLine& line) {
  std::ostringstream out;
  // std::hex stays in force for the rest of the stream, so StripCount has to be written before it
  // to come out in decimal.
  out << line.Mesh << ' ' << line.Method << ' ' << line.StripCount << ' ' << std::hex << line.Hash;
  return out.str();
}

std::vector<TGoldenLine> ParseGoldenLines(const std::string& text) {
  std::vector<TGoldenLine> lines;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty()) continue;
    std::istringstream fields(row);
    TGoldenLine line;
    // Reads the fields in the order FormatLine writes them. Fields end at white space, so mesh and
    // method names must contain none.
    if (!(fields >> line.Mesh >> line.Method >> line.StripCount >> std::hex >> line.Hash)) {
      throw std::runtime_error("unreadable golden line: " + row);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace lintavor::golden
