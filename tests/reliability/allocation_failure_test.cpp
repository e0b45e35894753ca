// A run on a mesh of a few hundred triangles, with the k-th shared-heap allocation made to
// fail for k = 1, 2, ... until a run gets through: every failed run ends in its phase's
// report or the "Memory error" box, leaves the host's records as they were and releases
// nothing twice, and the next Lintavor_FREE_DATA and a fresh run work. The module's own
// tests do the same on an 8-triangle grid; these reach every table of the engine, the
// strips it grows, and many kept strips.
#include <gtest/gtest.h>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "module/run.h"
#include "tests/module/bad_inputs.h"
#include "tests/module/host_records.h"
#include "tests/support/meshgen.h"
#include "tests/support/scripted_presenter.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

enum class TOutcome { Exchange, Stripification, MemoryError };

struct TLargeCase {
  const char* Name;
  std::uint8_t Force;
  bool InputStrips;  // the input carries the strips the engine builds for it
};

void PrintTo(const TLargeCase& c, std::ostream* os) { *os << c.Name; }

// A torus of 12 by 12 quads: 288 triangles over 144 vertices, with normals and AuxA.
TTriStrips* MakeTorusInput(bool with_strips) {
  TTriStrips* mesh = meshgen::MakeTriStrips(meshgen::Torus(12, 12));
  Fill(mesh->AuxA, std::vector<std::uint8_t>{9, 8, 7, 6});
  Fill(mesh->Normals, std::vector<TVertex>(144, TVertex{0, 0, 1}));
  mesh->HasNormals = 1;
  if (with_strips) {
    float shade = 0.5f;
    for (const auto& strip : EngineStrips(*mesh, 3)) {
      AddStrip(*mesh, strip, static_cast<std::int32_t>(strip.size()), shade);
      shade += 0.001f;
    }
  }
  return mesh;
}

class LargeMeshFailure : public ::testing::TestWithParam<TLargeCase> {
 protected:
  void SetUp() override {
    input_ = MakeInput(MakeTorusInput(GetParam().InputStrips));
    block_ = MakeBlock(GetParam().Force, 3);
    with_input_ = LiveBlocks();
    snapshot_ = Snapshot(input_, block_.Block);
  }

  void TearDown() override {
    SharedHeapFailAt(0);
    ReleaseInput(input_);
    ReleaseBlock(block_);
    EXPECT_EQ(LiveBlocks(), before_);
  }

  TDataList* Run() {
    input_.Item->Mark = kMarkBeforeRun;
    return Lintavor_MAIN_MODULE_FUNC(block_.Block, input_.List, nullptr);
  }

  // The host's part after a run: take the list and the item, then Lintavor_FREE_DATA.
  void Release(TDataList* list) {
    if (list != nullptr) {
      SharedRelease(list->Items.get());
      SharedRelease(list);
    }
    EXPECT_EQ(Lintavor_FREE_DATA(nullptr), 0);
    ReleaseEngineTables();
    EXPECT_EQ(LiveBlocks(), with_input_);
  }

  TOutcome Classify(std::size_t bugs, std::size_t messages) {
    if (presenter_.Messages.size() == messages + 1) {
      EXPECT_EQ(presenter_.Bugs.size(), bugs);
      EXPECT_EQ(presenter_.Messages.back().Text, "Memory error");
      return TOutcome::MemoryError;
    }
    EXPECT_EQ(presenter_.Messages.size(), messages);
    EXPECT_EQ(presenter_.Bugs.size(), bugs + 1) << "a failed run shows one report";
    if (presenter_.Bugs.size() != bugs + 1) return TOutcome::MemoryError;
    const auto& lines = presenter_.Bugs.back().Lines;
    if (lines == kExchangeLines) return TOutcome::Exchange;
    EXPECT_EQ(lines, kStripLines);
    return TOutcome::Stripification;
  }

  TScriptedPresenter presenter_;
  std::set<const void*> before_ = LiveBlocks();
  long bad_before_ = BadReleases();
  std::set<const void*> with_input_;
  THostInput input_;
  THostBlock block_;
  TSnapshot snapshot_;
};

TEST_P(LargeMeshFailure, EveryAllocationPointEndsInItsPhaseAndTheNextRunWorks) {
  const auto want =
      GetParam().Force != 0 ? EngineStrips(*input_.Mesh, 3) : StripVertices(*input_.Mesh);
  // Runs allocate in the same order every time, so each request of a clean run is one
  // point that can fail.
  const long requests_before = SharedHeapRequests();
  Release(Run());
  const long requests = SharedHeapRequests() - requests_before;
  std::vector<TOutcome> outcomes;
  TDataList* passed = nullptr;
  for (long k = 1; passed == nullptr; ++k) {
    ASSERT_LT(k, 5000) << "no run got through";
    const std::size_t bugs = presenter_.Bugs.size();
    const std::size_t messages = presenter_.Messages.size();
    SharedHeapFailAt(k);
    passed = Run();
    SharedHeapFailAt(0);
    ASSERT_EQ(input_.Item->Mark, 0) << k;
    ASSERT_EQ(Snapshot(input_, block_.Block), snapshot_) << k;
    ASSERT_EQ(BadReleases(), bad_before_) << "released twice at k = " << k;
    if (passed != nullptr) break;
    outcomes.push_back(Classify(bugs, messages));
    Release(nullptr);

    // A fresh run with nothing failing gets the same strips as always.
    TDataList* fresh = Run();
    ASSERT_NE(fresh, nullptr) << "after the failure at k = " << k;
    EXPECT_EQ(StripVertices(*static_cast<TTriStrips*>(fresh->Items.get()->Data.get())), want) << k;
    Release(fresh);
  }
  EXPECT_EQ(StripVertices(*static_cast<TTriStrips*>(passed->Items.get()->Data.get())), want);
  Release(passed);

  const auto count = [&](TOutcome o) { return std::count(outcomes.begin(), outcomes.end(), o); };
  EXPECT_EQ(static_cast<long>(outcomes.size()), requests) << "every allocation point failed once";
  EXPECT_TRUE(std::is_sorted(outcomes.begin(), outcomes.end())) << "phases fail in order";
  EXPECT_EQ(count(TOutcome::MemoryError), 2) << "the output list and its item";
  if (GetParam().Force != 0) {
    // The record, AuxA, Vertices, Triangles and Normals; then the engine's tables and strips.
    EXPECT_EQ(count(TOutcome::Exchange), 5);
    EXPECT_GT(count(TOutcome::Stripification), 0);
  } else {
    // The same and Strips with each strip's list; the engine does not run.
    EXPECT_EQ(count(TOutcome::Exchange), 6 + input_.Mesh->StripCount);
    EXPECT_EQ(count(TOutcome::Stripification), 0);
  }
  EXPECT_EQ(BadReleases(), bad_before_);
  RecordProperty("FailedRuns", static_cast<int>(outcomes.size()));
}

INSTANTIATE_TEST_SUITE_P(Torus288, LargeMeshFailure,
                         ::testing::Values(TLargeCase{"EngineBuildsStrips", 1, false},
                                           TLargeCase{"EngineReplacesStrips", 1, true},
                                           TLargeCase{"InputKeepsItsStrips", 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Lintavor_SETUP_FUNC given the host's block, with each of its allocations failing in
// turn: nothing is returned or left allocated and the given block stays as it was (the
// module's own tests run it without a block).
TEST(SetupFailure, AGivenBlockIsUntouchedWhicheverAllocationFails) {
  TScriptedPresenter presenter;
  const std::set<const void*> before = LiveBlocks();
  THostBlock given = MakeBlock(0, 2, true);
  const std::set<const void*> with_given = LiveBlocks();
  const TSnapshot snapshot = Snapshot(THostInput{}, given.Block);
  TSetupBlock* made = nullptr;
  long k = 1;
  for (; k < 10; ++k) {
    SharedHeapFailAt(k);
    made = Lintavor_SETUP_FUNC(given.Block);
    SharedHeapFailAt(0);
    EXPECT_EQ(Snapshot(THostInput{}, given.Block), snapshot) << k;
    if (made != nullptr) break;
    EXPECT_EQ(LiveBlocks(), with_given) << k;
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(k, 3) << "the record and the block fail, the third call gets through";
  const auto* params = made->Data.get();
  EXPECT_EQ(params->Force, 0);
  EXPECT_EQ(params->Method, 2);
  Lintavor_FREE_SETUP_DATA(made);
  ReleaseBlock(given);
  EXPECT_EQ(LiveBlocks(), before);
}

// A TriangleCount of 2^31 - 1 over a Triangles array of 8: the copy holds the 8, and the
// engine refuses the count before it allocates anything.
TEST(LargeCounts, AHugeTriangleCountOverAShortArrayIsRefusedBeforeTheEngineAllocates) {
  TScriptedPresenter presenter;
  const std::set<const void*> before = LiveBlocks();
  THostInput input = MakeInput(MakeGrid2x2());
  input.Mesh->TriangleCount = 0x7FFFFFFF;
  THostBlock block = MakeBlock(1, 3);
  const TSnapshot snapshot = Snapshot(input, block.Block);

  const long requests = SharedHeapRequests();
  EXPECT_EQ(Lintavor_MAIN_MODULE_FUNC(block.Block, input.List, nullptr), nullptr);
  EXPECT_EQ(SharedHeapRequests() - requests, 3) << "the record, its Vertices and its Triangles";
  ASSERT_EQ(presenter.Bugs.size(), 1u);
  EXPECT_EQ(presenter.Bugs[0].Lines, kStripLines);
  EXPECT_EQ(Snapshot(input, block.Block), snapshot);
  EXPECT_EQ(Lintavor_FREE_DATA(nullptr), 0);
  ReleaseEngineTables();
  ReleaseInput(input);
  ReleaseBlock(block);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace
}  // namespace lintavor::testing
