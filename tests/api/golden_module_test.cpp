// The C library against the module over the golden corpus: for every mesh and method, the
// strips of liblintavor's C API are the strips that the built module (loaded as the host
// loads it) writes into its output mesh, index for index; the index buffer forms are those
// strips joined or cut; and the colours for a seed are the engine's for that seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Lintavor_main.h"
#include "engine/index_buffer.h"
#include "tests/api/api_calls.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/golden_corpus.h"
#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"

namespace lintavor::testing {
namespace {

using TStripList = std::vector<std::vector<unsigned int>>;

// The module's strips for a run by method with force set, as the host receives them.
TStripList ModuleStrips(const meshgen::TMeshData& mesh, std::int32_t method) {
  THostInput input = MakeInput(meshgen::MakeTriStrips(mesh));
  THostBlock block = MakeBlock(1, method);
  TDataList* output = Module().Main(block.Block, input.List, nullptr);
  TStripList strips;
  if (output != nullptr) {
    const auto* result = static_cast<const TTriStrips*>(output->Items.get()->Data.get());
    for (const auto& strip : StripVertices(*result))
      strips.emplace_back(strip.begin(), strip.end());
  } else {
    ADD_FAILURE() << "the module's run failed";
  }
  TLoadedModule::ReleaseOutput(output);
  Module().FreeData(nullptr);
  ReleaseBlock(block);
  ReleaseInput(input);
  return strips;
}

// The colours the engine draws for mesh by method from seed, four per strip.
std::vector<float> EngineColors(const meshgen::TMeshData& data, std::int32_t method,
                                std::uint64_t seed) {
  TMeshPtr mesh = MakeMesh(data);
  TEngine engine;
  engine.SeedRandom(seed);
  engine.MakeStrips(mesh.get(), method);
  std::vector<float> colors;
  for (std::int32_t s = 0; s < mesh->StripCount; ++s) {
    for (int c = 0; c < 4; ++c) colors.push_back(mesh->Strips.get()[s].Color[c]);
  }
  return colors;
}

struct TLaidOut {
  std::vector<std::uint32_t> Vertices;
  std::vector<std::size_t> Offsets{0};
};

TLaidOut LayOut(const TStripList& strips) {
  TLaidOut flat;
  for (const auto& strip : strips) {
    flat.Vertices.insert(flat.Vertices.end(), strip.begin(), strip.end());
    flat.Offsets.push_back(flat.Vertices.size());
  }
  return flat;
}

TEST(ApiGolden, EveryRunOfTheCorpusGivesTheModulesStrips) {
  // ctest runs these without a display; by hand, a failure report must not wait for a click.
  setenv("DISPLAY", "", 1);
  std::size_t runs = 0;
  for (const golden::TCorpusMesh& corpus_mesh : golden::Corpus()) {
    const meshgen::TMeshData mesh = corpus_mesh.Make();
    const std::vector<unsigned int> indices = Indices(mesh);
    for (std::int32_t method = 0; method < kMethodCount; ++method) {
      SCOPED_TRACE(std::string(corpus_mesh.Name) + " " + kMethodNames[method]);
      const TStripList module = ModuleStrips(mesh, method);
      const TStrips api = Strips(indices, mesh.VertexCount, method, 1);
      ASSERT_EQ(api.Result, LINTAVOR_OK);
      EXPECT_EQ(api.Strips, module);
      EXPECT_EQ(api.Colors, EngineColors(mesh, method, 1));

      const TLaidOut flat = LayOut(module);
      std::vector<std::uint32_t> expected(lintavor_stripify_bound(indices.size()));
      expected.resize(CutStrips(expected.data(), flat.Vertices.data(), flat.Offsets.data(),
                                module.size(), ~0u));
      EXPECT_EQ(Restart(indices, mesh.VertexCount, method).Indices, expected);
      expected.resize(lintavor_stripify_bound(indices.size()));
      expected.resize(
          JoinStrips(expected.data(), flat.Vertices.data(), flat.Offsets.data(), module.size()));
      EXPECT_EQ(Joined(indices, mesh.VertexCount, method).Indices, expected);
      ++runs;
    }
  }
  EXPECT_GT(runs, 100u);
}

}  // namespace
}  // namespace lintavor::testing
