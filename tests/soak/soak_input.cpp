/*
 * Draws the random input of one soak run: a mesh, its extra arrays, the settings block and, on
 * request, one flaw. MakeSoakInput first builds a sound input through RandomMesh and Decorate, and
 * ApplyFlaw then damages it and records the lines the module must report. Everything is drawn from
 * the caller's one generator, so an added or reordered draw changes the later inputs of the same
 * seed. The caller owns the result and hands it to ReleaseSoakInput.
 */
#include "tests/soak/soak_input.h"

#include <algorithm>
#include <functional>

#include "tests/module/bad_inputs.h"
#include "tests/support/meshgen.h"

namespace lintavor::soak {
namespace {

using testing::AddStrip;
using testing::Fill;

// Both ends are included, and low must not exceed high; callers with a computed bound see to that
// themselves.
std::int32_t Uniform(std::mt19937_64& random, std::int32_t low, std::int32_t high) {
  return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

bool Chance(std::mt19937_64& random, double p) { return std::bernoulli_distribution(p)(random); }

// One side of a mesh of quads quads (two triangles each): between 1 and the largest that
// leaves the other side at least min_other, and at most 400, so that not every mesh is a
// long thin band.
std::int32_t Side(std::mt19937_64& random, std::int32_t quads, std::int32_t min_other) {
  // With 1000 quads and min_other 3 the side is at most 333, which leaves 3 for the other. With
  // 10000 quads and min_other 1 the cap of 400 leaves at least 25.
  return Uniform(random, 1, std::clamp(quads / min_other, 1, 400));
}

// A mesh of at most target triangles, of a kind drawn at random; small targets that a
// kind cannot meet become a random soup.
meshgen::TMeshData RandomMesh(std::mt19937_64& random, std::int32_t target, std::string& name) {
  // Two triangles make a quad, so an odd target loses one.
  const std::int32_t quads = target / 2;
  const auto seed = static_cast<std::uint64_t>(random());
  // Kind 6 is the soup itself. The other kinds leave the switch and end there too when quads is
  // too small: target 10 gives 5 quads, too few for a torus.
  switch (Uniform(random, 0, 6)) {
    case 0:
      if (quads >= 1) {
        const std::int32_t w = Side(random, quads, 1);
        name = "grid";
        // Rounding down keeps the mesh within the target: 10 quads with w 4 give 4 by 2, or 16
        // triangles of the 20 allowed.
        return meshgen::Grid(w, quads / w);
      }
      break;
    case 1:
      if (quads >= 1) {
        const std::int32_t w = Side(random, quads, 1);
        name = "shuffled grid";
        return meshgen::Shuffled(meshgen::Grid(w, quads / w), seed);
      }
      break;
    case 2:
      if (quads >= 9) {
        // Both torus sides need at least 3, hence the 9 quads above. With 10 quads, rings is 3 and
        // the other side 10 / 3 = 3.
        const std::int32_t rings = std::max(3, Side(random, quads, 3));
        name = "shuffled torus";
        return meshgen::Shuffled(meshgen::Torus(rings, quads / rings), seed);
      }
      break;
    case 3:
      // 2 slices (stacks - 1) triangles.
      if (quads >= 6) {
        const std::int32_t slices = std::max(3, Side(random, quads, 2));
        name = "sphere";
        // 6 quads give 3 slices and 6 / 3 + 1 = 3 stacks: 2 * 3 * 2 = 12 triangles, just the
        // target.
        return meshgen::Sphere(quads / slices + 1, slices);
      }
      break;
    case 4:
      if (quads >= 1) {
        const std::int32_t w = Side(random, quads, 1);
        name = "grid with holes";
        return meshgen::GridWithHoles(w, quads / w);
      }
      break;
    case 5:
      // The mix adds a dozen triangles to its grid.
      if (quads >= 20) {
        // Setting 10 quads aside leaves room for the dozen extra triangles. At 20 quads the grid
        // is 3 by 3: 18 triangles and 12 more, within the 40 allowed.
        const std::int32_t w = std::max(3, Side(random, quads - 10, 3));
        name = "shuffled non-manifold mix";
        return meshgen::Shuffled(meshgen::NonManifoldMix(w, (quads - 10) / w), seed);
      }
      break;
    default:
      break;
  }
  // Few vertices make duplicates and non-manifold edges; many make isolated triangles.
  const std::int32_t vertices = Uniform(random, 3, std::max(3, 2 * target));
  name = "soup over " + std::to_string(vertices) + " vertices";
  return meshgen::RandomSoup(target, vertices, seed);
}

std::vector<TVertex> RandomVertices(std::mt19937_64& random, std::int32_t count) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<TVertex> vertices(static_cast<std::size_t>(count));
  // Braces fix the order of the three draws from left to right, so a seed gives the same vertices
  // whatever the compiler. The vectors are not of unit length.
  for (TVertex& v : vertices) v = {unit(random), unit(random), unit(random)};
  return vertices;
}

std::vector<std::uint8_t> RandomBytes(std::mt19937_64& random, std::int32_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Normals (sometimes an array that HasNormals 0 says to ignore), auxiliary data the module
// copies (AuxA, AuxBlock) or leaves out (AuxB, AuxC), and sometimes strips of the mesh's
// own: one per triangle, a cover that a run without force keeps.
void Decorate(std::mt19937_64& random, TTriStrips& mesh, std::string& name) {
  switch (Uniform(random, 0, 2)) {
    case 0:
      mesh.HasNormals = 1;
      Fill(mesh.Normals, RandomVertices(random, mesh.VertexCount));
      name += ", normals";
      break;
    case 1:
      // HasNormals is left alone here, so CheckCopy expects an output without normals.
      Fill(mesh.Normals, RandomVertices(random, mesh.VertexCount));
      name += ", stray normals";
      break;
    default:
      break;
  }
  if (Chance(random, 0.5)) Fill(mesh.AuxA, RandomBytes(random, Uniform(random, 1, 64)));
  if (Chance(random, 0.3)) Fill(mesh.AuxB, RandomBytes(random, Uniform(random, 1, 64)));
  if (Chance(random, 0.3)) Fill(mesh.AuxC, RandomBytes(random, Uniform(random, 1, 64)));
  for (unsigned char& b : mesh.AuxBlock) b = static_cast<unsigned char>(random());
  if (mesh.TriangleCount > 0 && Chance(random, 0.3)) {
    const TTriangle* t = mesh.Triangles;
    SetLength(mesh.Strips, mesh.TriangleCount);
    // Taken only after SetLength, which may move the array.
    TStrip* strips = mesh.Strips;
    for (std::int32_t i = 0; i < mesh.TriangleCount; ++i) {
      strips[i].Count = 3;
      // The first strip gets 0, 0.1 and 0.2, which CheckBuiltStrips rejects as too dark. A forced
      // run that wrongly kept these strips would therefore be noticed.
      for (int c = 0; c < 3; ++c) strips[i].Color[c] = static_cast<float>(c + i % 7) / 10.0f;
      Fill(strips[i].Vertices, std::vector<std::int32_t>{t[i][0], t[i][1], t[i][2]});
    }
    mesh.StripCount = mesh.TriangleCount;
    name += ", own strips";
  }
}

struct TFlaw {
  const char* Name;
  // Set for flaws that pick or cut triangles; with none, their range 0 to TriangleCount - 1 would
  // be empty.
  bool NeedsTriangles;
  // Ends up in RefusalLines, where a non-null pointer also tells the soak to expect a refusal.
  const std::vector<std::string>* Lines;
  std::function<void(std::mt19937_64&, TSoakInput&)> Apply;
};

TTriangle& SomeTriangle(std::mt19937_64& random, TTriStrips& mesh) {
  return mesh.Triangles.get()[Uniform(random, 0, mesh.TriangleCount - 1)];
}

// A run without force would keep the mesh's own strips and never reach the engine.
void ForceEngine(std::mt19937_64& random, TSoakInput& in) {
  // No block already means force. Otherwise the new block has a valid method, so that the planted
  // flaw is the only one.
  if (in.Block.Block == nullptr) return;
  ReleaseBlock(in.Block);
  in.Block = testing::MakeBlock(1, Uniform(random, 0, 4));
}

// The flaws a host's input can have, each with the phase that must refuse it.
const std::vector<TFlaw>& Flaws() {
  using testing::kExchangeLines;
  using testing::kSetupLines;
  using testing::kStripLines;
  static const std::vector<TFlaw> flaws = {
      {"a block without its record", false, &kSetupLines,
       [](std::mt19937_64&, TSoakInput& in) {
         ReleaseBlock(in.Block);
         in.Block = testing::MakeBlockWithoutRecord();
       }},
      {"an item without a mesh", false, &kExchangeLines,
       [](std::mt19937_64&, TSoakInput& in) {
         ReleaseTriStrips(in.Input.Mesh);
         in.Input.Mesh = nullptr;
         // Both pointers to the released mesh are cleared, or a later snapshot or release could
         // follow a dangling one.
         in.Input.Item->Data = nullptr;
       }},
      {"fewer strips than StripCount, without force", false, &kExchangeLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ReleaseBlock(in.Block);
         in.Block = testing::MakeBlock(0, Uniform(random, 0, 4));
         TTriStrips& mesh = *in.Input.Mesh;
         // A mesh without strips gets one first. StripCount then exceeds the list by 1 to 1000: a
         // list of 1 gives 2 to 1001.
         if (Length(mesh.Strips.get()) == 0) AddStrip(mesh, {0, 0, 0}, 3, 0.5f);
         mesh.StripCount = Length(mesh.Strips.get()) + Uniform(random, 1, 1000);
       }},
      {"fewer triangles than TriangleCount", true, &kStripLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ForceEngine(random, in);
         TTriStrips& mesh = *in.Input.Mesh;
         // Only the array shrinks; TriangleCount keeps its old value, so 10 claimed triangles are
         // backed by 0 to 9.
         SetLength(mesh.Triangles, Uniform(random, 0, mesh.TriangleCount - 1));
       }},
      {"a vertex index at VertexCount", true, &kStripLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ForceEngine(random, in);
         TTriStrips& mesh = *in.Input.Mesh;
         // The first index out of range: with 8 vertices the valid ones are 0 to 7, and this
         // writes 8.
         SomeTriangle(random, mesh)[Uniform(random, 0, 2)] = mesh.VertexCount;
       }},
      {"a negative vertex index", true, &kStripLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ForceEngine(random, in);
         SomeTriangle(random, *in.Input.Mesh)[Uniform(random, 0, 2)] = -Uniform(random, 1, 5);
       }},
      {"a method outside 0 to 4", false, &kStripLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ReleaseBlock(in.Block);
         in.Block = testing::MakeBlock(
             1, Chance(random, 0.5) ? Uniform(random, 5, 1 << 30) : -Uniform(random, 1, 1 << 30));
       }},
      {"a negative TriangleCount", false, &kStripLines,
       [](std::mt19937_64& random, TSoakInput& in) {
         ForceEngine(random, in);
         in.Input.Mesh->TriangleCount = -Uniform(random, 1, kMaxTriangles);
       }},
  };
  return flaws;
}

void ApplyFlaw(std::mt19937_64& random, TSoakInput& in) {
  std::vector<const TFlaw*> fitting;
  for (const TFlaw& flaw : Flaws()) {
    if (!flaw.NeedsTriangles || in.Input.Mesh->TriangleCount > 0) fitting.push_back(&flaw);
  }
  // The list is never empty, because several flaws do not need triangles.
  const TFlaw& flaw = *fitting[static_cast<std::size_t>(
      Uniform(random, 0, static_cast<std::int32_t>(fitting.size()) - 1))];
  flaw.Apply(random, in);
  in.RefusalLines = flaw.Lines;
  in.Description += "; flaw: " + std::string(flaw.Name);
}

}  // namespace

TSoakInput MakeSoakInput(std::mt19937_64& random, bool flawed) {
  TSoakInput in;
  // Now and then a tiny mesh, so that the smallest counts, 0 among them, come up.
  const std::int32_t target =
      Chance(random, 0.02) ? Uniform(random, 0, 16) : Uniform(random, 0, kMaxTriangles);
  std::string name;
  const meshgen::TMeshData data = RandomMesh(random, target, name);
  in.Oriented = data.Oriented;
  TTriStrips* mesh = meshgen::MakeTriStrips(data);
  Decorate(random, *mesh, name);
  // From here on the mesh belongs to the input, and ReleaseSoakInput gives it back along with the
  // block.
  in.Input = testing::MakeInput(mesh);

  std::string settings = "no block (LNLN, force)";
  if (Chance(random, 0.9)) {
    // Draws from all nonzero bytes, not just 1, since any of them means force.
    const std::uint8_t force =
        Chance(random, 0.5) ? static_cast<std::uint8_t>(Uniform(random, 1, 255)) : 0;
    const std::int32_t method = Uniform(random, 0, 4);
    in.Block = testing::MakeBlock(force, method, Chance(random, 0.5));
    settings = "method " + std::to_string(method) + (force != 0 ? ", force" : ", keep strips");
  }
  // Composed before the flaw is applied, because a flaw may release the mesh or change its counts.
  // The text therefore gives the counts of the sound mesh.
  in.Description = name + ": " + std::to_string(mesh->TriangleCount) + " triangles, " +
                   std::to_string(mesh->VertexCount) + " vertices; " + settings;
  if (flawed) ApplyFlaw(random, in);
  return in;
}

// Comes after the checks of a run, which still read the input and the block.
void ReleaseSoakInput(TSoakInput& input) {
  ReleaseInput(input.Input);
  ReleaseBlock(input.Block);
}

}  // namespace lintavor::soak
