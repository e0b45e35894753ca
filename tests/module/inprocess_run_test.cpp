// Runs with the module's code linked in: the scripted presenter records each report, the
// accounted heap shows what every run leaves allocated, and the heap's failure hook makes
// each allocation of a run fail in turn.
#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "module/run.h"
#include "tests/module/bad_inputs.h"
#include "tests/support/scripted_presenter.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

// Compared as a whole with the Module text of each report, so the version, the month and the
// spacing must all match the module's own string exactly.
const std::string kVersionLine = "Lintavor version 0.8.2 (5/2002)";

class InProcessRun : public ::testing::Test {
 protected:
  // The failure hook is switched off first so that it cannot strike during the clean-up.
  // ReleaseOutput frees the list and its item, and Lintavor_FREE_DATA the mesh they pointed to.
  // The comparison of live blocks has to come last, once the input and the setup block are gone
  // too.
  void TearDown() override {
    SharedHeapFailAt(0);
    ReleaseOutput(output_);
    Lintavor_FREE_DATA(nullptr);
    ReleaseEngineTables();
    ReleaseInput(input_);
    ReleaseBlock(block_);
    EXPECT_EQ(LiveBlocks(), before_) << "left allocated after everything was released";
    EXPECT_EQ(BadReleases(), bad_before_);
  }

  // Leaves the mesh behind Items alone, because the module holds it until Lintavor_FREE_DATA. The
  // pointer is taken by reference and nulled, so a test may release early and TearDown then finds
  // nothing left to do.
  static void ReleaseOutput(TDataList*& list) {
    if (list == nullptr) return;
    SharedRelease(list->Items.get());
    SharedRelease(list);
    list = nullptr;
  }

  // Mark is set again before each run, so the value a test reads afterwards comes from this run
  // and not from the one before.
  TDataList* Run() {
    input_.Item->Mark = kMarkBeforeRun;
    return Lintavor_MAIN_MODULE_FUNC(block_.Block, input_.List, nullptr);
  }

  // After a failed run: the module let go of everything but the mesh it holds.
  void ExpectReleasedByFreeData() {
    Lintavor_FREE_DATA(nullptr);
    ReleaseEngineTables();
    EXPECT_EQ(LiveBlocks(), with_input_);
  }

  // Call once input_ and block_ are built.
  void NoteInput() { with_input_ = LiveBlocks(); }

  TScriptedPresenter presenter_;
  // Taken while the fixture is constructed, before a test body builds its input. The set holds
  // addresses rather than a count, so one block leaked and another wrongly released cannot cancel
  // out.
  std::set<const void*> before_ = LiveBlocks();
  long bad_before_ = BadReleases();
  std::set<const void*> with_input_;
  THostInput input_;
  THostBlock block_;
  TDataList* output_ = nullptr;
};

class InProcessBadInput : public InProcessRun, public ::testing::WithParamInterface<TBadInput> {};

TEST_P(InProcessBadInput, ShowsTheVersionAndThePhasesLines) {
  GetParam().Make(input_, block_);
  NoteInput();
  // Taken after Make has spoiled the input, so the comparison below shows that the failed run left
  // even the bad data as it was.
  const TSnapshot snapshot = Snapshot(input_, block_.Block);

  EXPECT_EQ(Run(), nullptr);
  ASSERT_EQ(presenter_.Bugs.size(), 1u);
  EXPECT_EQ(presenter_.Bugs[0].Caption, "Bug alert!");
  EXPECT_EQ(presenter_.Bugs[0].Module, kVersionLine);
  EXPECT_EQ(presenter_.Bugs[0].Lines, *GetParam().Lines);
  EXPECT_TRUE(presenter_.Messages.empty());
  EXPECT_EQ(input_.Item->Mark, 0);
  EXPECT_EQ(Snapshot(input_, block_.Block), snapshot);
  ExpectReleasedByFreeData();
}

INSTANTIATE_TEST_SUITE_P(Cases, InProcessBadInput, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return info.param.Name; });

// The probe mesh has to give different strips for each of the five methods. With method 2 in the
// block, the output must equal EngineStrips for 2 and differ from those for 0, 1, 3 and 4; a run
// that ignored the block would fail for at least four of the methods.
TEST_F(InProcessRun, TheBlocksMethodReachesTheEngine) {
  input_ = MakeInput(MakeMethodProbe());
  for (std::int32_t method = 0; method < 5; ++method) {
    block_ = MakeBlock(1, method);
    output_ = Run();
    ASSERT_NE(output_, nullptr);
    const auto& mesh = *static_cast<TTriStrips*>(output_->Items.get()->Data.get());
    for (std::int32_t other = 0; other < 5; ++other) {
      EXPECT_EQ(StripVertices(mesh) == EngineStrips(*input_.Mesh, other), other == method);
    }
    // The strips have been read by now, so the mesh may go. block_ is overwritten on the next
    // pass, so this pass's block must be released here.
    ReleaseOutput(output_);
    Lintavor_FREE_DATA(nullptr);
    ReleaseBlock(block_);
  }
  EXPECT_TRUE(presenter_.Bugs.empty());
}

// The enumerators stand in the order in which a run reaches the phases. The is_sorted check below
// compares them by value, so reordering them breaks it.
enum class TOutcome { Exchange, Stripification, MemoryError };

// Each allocation of a run fails in turn, until a run gets through.
struct TFailureCase {
  const char* Name;
  std::uint8_t Force;
  int InputStrips;          // strips the input carries
  // Has to match the number of allocations the exchange makes, so a new array in the copy changes
  // this figure in both cases below.
  int ExchangeAllocations;  // the record, AuxA, Vertices, Triangles, Normals, strips
  bool EngineRuns;
};

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class InProcessFailure : public InProcessRun, public ::testing::WithParamInterface<TFailureCase> {
 protected:
  // The outcome of a failed run, from what the presenter was asked to show.
  TOutcome Classify(std::size_t bugs, std::size_t messages) {
    if (presenter_.Messages.size() == messages + 1 && presenter_.Bugs.size() == bugs) {
      EXPECT_EQ(presenter_.Messages.back().Caption, "Error");
      EXPECT_EQ(presenter_.Messages.back().Text, "Memory error");
      return TOutcome::MemoryError;
    }
    EXPECT_EQ(presenter_.Bugs.size(), bugs + 1);
    EXPECT_EQ(presenter_.Messages.size(), messages);
    // The expectation above does not stop the function, and Bugs may be empty here, so it returns
    // before back() is called.
    if (presenter_.Bugs.size() != bugs + 1) return TOutcome::MemoryError;
    EXPECT_EQ(presenter_.Bugs.back().Module, kVersionLine);
    const auto& lines = presenter_.Bugs.back().Lines;
    if (lines == kExchangeLines) return TOutcome::Exchange;
    EXPECT_EQ(lines, kStripLines);
    return TOutcome::Stripification;
  }
};

TEST_P(InProcessFailure, EveryAllocationPointEndsInItsPhasesReport) {
  const TFailureCase& c = GetParam();
  input_ = MakeInput(MakeGrid2x2());
  TTriStrips& in = *input_.Mesh;
  // AuxA and Normals are filled so that the exchange has an allocation to make for each of them;
  // both are part of the expected count.
  Fill(in.AuxA, std::vector<std::uint8_t>{1, 2, 3});
  Fill(in.Normals, std::vector<TVertex>(9, TVertex{0, 0, 1}));
  in.HasNormals = 1;
  for (int i = 0; i < c.InputStrips; ++i) AddStrip(in, {i, i + 1, i + 4}, 3, 0.6f);
  block_ = MakeBlock(c.Force, 0);
  NoteInput();
  const TSnapshot snapshot = Snapshot(input_, block_.Block);

  std::vector<TOutcome> outcomes;
  // Pass k lets k - 1 allocations succeed and fails the next, until k lies beyond the last one and
  // the run returns a list. For InputKeepsItsStrips, passes 1 to 9 end in Exchange, 10 and 11 in
  // MemoryError, and pass 12 gets through. The limit of 200 stops a run that never succeeds.
  for (long k = 1; output_ == nullptr; ++k) {
    ASSERT_LT(k, 200) << "no run got through";
    const std::size_t bugs = presenter_.Bugs.size();
    const std::size_t messages = presenter_.Messages.size();
    SharedHeapFailAt(k);
    output_ = Run();
    SharedHeapFailAt(0);
    EXPECT_EQ(input_.Item->Mark, 0) << k;
    EXPECT_EQ(Snapshot(input_, block_.Block), snapshot) << k;
    if (output_ != nullptr) break;
    outcomes.push_back(Classify(bugs, messages));
    // Brings the heap back to the input alone, so that the next pass counts its allocations from
    // the same starting point.
    ExpectReleasedByFreeData();
  }

  const auto count = [&](TOutcome o) { return std::count(outcomes.begin(), outcomes.end(), o); };
  EXPECT_TRUE(std::is_sorted(outcomes.begin(), outcomes.end())) << "phases run in order";
  EXPECT_EQ(count(TOutcome::Exchange), c.ExchangeAllocations);
  // Only whether the engine allocated is checked, not how often, so a change in its internal
  // tables does not break the test.
  EXPECT_EQ(count(TOutcome::Stripification) > 0, c.EngineRuns);
  EXPECT_EQ(count(TOutcome::MemoryError), 2) << "the output list and its item";

  // The run that got through holds the right strips.
  const auto& mesh = *static_cast<TTriStrips*>(output_->Items.get()->Data.get());
  if (c.EngineRuns) {
    EXPECT_EQ(StripVertices(mesh), EngineStrips(in, 0));
  } else {
    EXPECT_EQ(StripVertices(mesh), StripVertices(in));
  }
  EXPECT_EQ(BadReleases(), bad_before_);
}

// With Force 1 the two input strips add nothing to the exchange: five allocations, for the record
// and four arrays. With Force 0 the strips are copied too, which adds one for the strip array and
// one for each of the three strips, nine in all.
INSTANTIATE_TEST_SUITE_P(Cases, InProcessFailure,
                         ::testing::Values(TFailureCase{"EngineBuildsStrips", 1, 2, 5, true},
                                           TFailureCase{"InputKeepsItsStrips", 0, 3, 5 + 1 + 3,
                                                        false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(InProcessRun, AReportThatCannotBeShownStillEndsTheRunCleanly) {
  input_ = MakeInput(MakeGrid2x2());
  SetLength(input_.Mesh->Triangles, 5);
  block_ = MakeBlock(1, 0);
  // The set holds addresses, so it is taken only after the last change to the Triangles array.
  NoteInput();
  presenter_.ScriptBug({Fail()});

  EXPECT_EQ(Run(), nullptr);
  EXPECT_EQ(input_.Item->Mark, 0);
  ExpectReleasedByFreeData();

  SetLength(input_.Mesh->Triangles, 8);
  // Lengthening the array is not relied on to bring back the dropped entries, so triangles 5, 6
  // and 7 of the grid are written again.
  const TTriangle grid[3] = {{{3, 7, 6}}, {{4, 5, 8}}, {{4, 8, 7}}};
  std::copy(std::begin(grid), std::end(grid), input_.Mesh->Triangles.get() + 5);
  output_ = Run();
  EXPECT_NE(output_, nullptr) << "a fresh run works";
}

TEST_F(InProcessRun, FreeDataReleasesTheLatestMeshAndNothingElse) {
  input_ = MakeInput(MakeGrid2x2());
  NoteInput();
  EXPECT_EQ(Lintavor_FREE_DATA(nullptr), 0) << "nothing held";
  EXPECT_EQ(LiveBlocks(), with_input_);

  output_ = Run();
  ASSERT_NE(output_, nullptr);
  TTriStrips* first = static_cast<TTriStrips*>(output_->Items.get()->Data.get());
  ReleaseOutput(output_);
  ReleaseEngineTables();
  // With the list and the engine's tables gone, what is left is the input and the first mesh,
  // which the module still holds.
  const std::set<const void*> holding_first = LiveBlocks();
  EXPECT_EQ(holding_first.count(first), 1u);

  output_ = Run();  // replaces the held mesh; the first stays for whoever still reads it
  ASSERT_NE(output_, nullptr);
  const std::set<const void*> list_and_item = {output_, output_->Items.get()};
  // The argument points at a local variable, so a call that released or wrote through it would
  // show up in BadReleases or in the value of canary.
  int canary = 7;
  EXPECT_EQ(Lintavor_FREE_DATA(&canary), 0);
  ReleaseEngineTables();
  std::set<const void*> want = holding_first;
  want.insert(list_and_item.begin(), list_and_item.end());
  EXPECT_EQ(LiveBlocks(), want) << "the second mesh is gone, the first and the list stay";
  EXPECT_EQ(Lintavor_FREE_DATA(nullptr), 0);
  EXPECT_EQ(LiveBlocks(), want);
  EXPECT_EQ(BadReleases(), bad_before_) << "nothing released twice";
  EXPECT_EQ(canary, 7);
  // The module let go of this mesh when the second run replaced it, so Lintavor_FREE_DATA no
  // longer reaches it and the test must release it before TearDown compares the heap.
  ReleaseTriStrips(first);
}

}  // namespace
}  // namespace lintavor::testing
