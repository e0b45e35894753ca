// Runs of Lintavor_MAIN_MODULE_FUNC and Lintavor_FREE_DATA through lintavor.dll, with the
// host's records on the shared heap: the 32-bit layouts the real host exchanges.
#include <gtest/gtest.h>

#include "mesh/Deklarace.h"
#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"

namespace lintavor::testing {
namespace {

class DllRun : public ::testing::Test {
 protected:
  void TearDown() override {
    TLoadedModule::ReleaseOutput(output_);
    EXPECT_EQ(Module().FreeData(nullptr), 0);
    ReleaseInput(input_);
    ReleaseBlock(block_);
  }

  // Runs on input_ with block_ and checks the list and item that the host gets back.
  const TTriStrips& Run() {
    output_ = Module().Main(block_.Block, input_.List, nullptr);
    static const TTriStrips none{};
    EXPECT_NE(output_, nullptr);
    if (output_ == nullptr) return none;
    EXPECT_EQ(output_->Count, 1);
    const TDataItem& item = *output_->Items.get();
    EXPECT_EQ(item.DataType, 23);
    EXPECT_EQ(item.Attr, 4);
    EXPECT_EQ(item.ExtraA, 0);
    EXPECT_EQ(item.ExtraB, 0);
    EXPECT_NE(item.Data.get(), input_.Mesh);
    EXPECT_EQ(input_.Item->Mark, 0);
    return *static_cast<const TTriStrips*>(item.Data.get());
  }

  THostInput input_;
  THostBlock block_;
  TDataList* output_ = nullptr;
};

TEST_F(DllRun, TheTypicalRunStripsEveryTriangleAndLeavesTheInputAlone) {
  input_ = MakeInput(MakeGrid2x2());
  block_ = MakeBlock(0, 4);
  const TSnapshot before = Snapshot(input_, block_.Block);
  const TTriStrips& out = Run();
  EXPECT_EQ(Snapshot(input_, block_.Block), before);
  EXPECT_EQ(out.VertexCount, 9);
  EXPECT_EQ(out.TriangleCount, 8);
  EXPECT_GT(out.StripCount, 0);
  EXPECT_EQ(StripTriangles(out), MeshTriangles(out));
  EXPECT_EQ(StripVertices(out), EngineStrips(*input_.Mesh, 4));
}

// The DLL builds, method by method, the strips that the engine builds in this process.
TEST_F(DllRun, EachMethodGivesTheEnginesStrips) {
  input_ = MakeInput(MakeMethodProbe());
  for (std::int32_t method = 0; method < 5; ++method) {
    block_ = MakeBlock(1, method);
    const TTriStrips& out = Run();
    EXPECT_EQ(StripVertices(out), EngineStrips(*input_.Mesh, method)) << "method " << method;
    TLoadedModule::ReleaseOutput(output_);
    output_ = nullptr;
    EXPECT_EQ(Module().FreeData(nullptr), 0);
    ReleaseBlock(block_);
  }
}

TEST_F(DllRun, WithoutForceTheInputsStripsAreKept) {
  input_ = MakeInput(MakeGrid2x2());
  AddStrip(*input_.Mesh, {0, 1, 4, 3}, 4, 0.25f);
  AddStrip(*input_.Mesh, {7, 6, 3, 9, 9}, 3, 0.5f);
  AddStrip(*input_.Mesh, {2, 5}, 2, 0.75f);
  SetStripCount(*input_.Mesh, 2);
  block_ = MakeBlock(0, 3);
  const TTriStrips& out = Run();
  EXPECT_EQ(out.StripCount, 2);
  EXPECT_EQ(Length(out.Strips.get()), 2);
  EXPECT_EQ(StripVertices(out), StripVertices(*input_.Mesh));
  EXPECT_EQ(out.Strips.get()[1].Color[0], 0.5f);
}

}  // namespace
}  // namespace lintavor::testing
