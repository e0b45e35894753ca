// Runs of Lintavor_MAIN_MODULE_FUNC and Lintavor_FREE_DATA through the loaded library, with
// inputs and blocks built on the shared heap as the host builds them. The tests run with
// no display, so a failure report arrives as text on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "mesh/shared_heap.h"
#include "tests/module/bad_inputs.h"
#include "tests/module/loaded_module.h"
#include "tests/module/stderr_capture.h"
#include "tests/support/meshgen.h"
#include "tests/support/ref_count.h"

namespace lintavor::testing {
namespace {

// Case tables print as their names.
template <class T>
requires requires(const T& c) { c.Name; }
void PrintTo(const T& c, std::ostream* os) { *os << c.Name; }

// The strips expected for method 0 on the 2 by 2 grid. The first has 13 indices, so 11 windows;
// four of them, such as (5, 1, 5), repeat a corner, which leaves seven triangles. The second strip
// adds (7, 6, 3), the eighth.
const std::vector<std::vector<std::int32_t>> kRnStrips = {{2, 5, 1, 5, 4, 8, 4, 7, 4, 3, 4, 0, 1},
                                                          {7, 6, 3}};

// One run as the host makes it, with what it printed.
struct TRun {
  TDataList* List = nullptr;
  std::vector<std::string> Stderr;
  TTriStrips* Mesh() const {
    // The mesh is reached through the output's first item and is not owned by TRun.
    return List == nullptr ? nullptr : static_cast<TTriStrips*>(List->Items.get()->Data.get());
  }
};

// Shared steps of a run: a test fills input_ and, if wanted, block_, calls Run, then either
// Succeeded or its own failure checks. The fixture owns the input and block and releases them
// after each test, whatever the outcome.
class HostRun : public ::testing::Test {
 protected:
  // ctest clears DISPLAY for these tests; run by hand, the suite clears it itself, since a
  // real bug form would wait for a click.
  static void SetUpTestSuite() { setenv("DISPLAY", "", 1); }

  void TearDown() override {
    // This releases the output list but not the mesh it points to. The mesh belongs to the module
    // until FreeData, which therefore follows in each teardown and leaves nothing held for the
    // next test.
    TLoadedModule::ReleaseOutput(run_.List);
    EXPECT_EQ(Module().FreeData(nullptr), 0);
    ReleaseInput(input_);
    ReleaseBlock(block_);
  }

  // Runs the module on input_ with block_ (none when its Block is null).
  const TRun& Run() {
    // The capture covers just this call, so output from the test itself does not get into Stderr.
    // Run overwrites run_.List, so a test that runs twice must first save or release the earlier
    // list.
    TStderrCapture capture;
    run_.List = Module().Main(block_.Block, input_.List, nullptr);
    run_.Stderr = capture.Lines();
    return run_;
  }

  // The run succeeded: the host's list, item and mesh, nothing reported.
  const TTriStrips& Succeeded() {
    // The message is evaluated only when the check fails, and then Stderr has a front line to
    // show.
    EXPECT_TRUE(run_.Stderr.empty()) << run_.Stderr.front();
    EXPECT_NE(run_.List, nullptr);
    // This function returns a value, so it cannot use ASSERT. After a failed run the caller gets
    // an empty mesh to compare with instead of a null reference.
    static const TTriStrips empty{};
    if (run_.List == nullptr) return empty;
    EXPECT_EQ(run_.List->Count, 1);
    const TDataItem& item = *run_.List->Items.get();
    EXPECT_EQ(item.DataType, 23);
    EXPECT_EQ(item.Attr, 4);
    EXPECT_EQ(item.ExtraA, 0);
    EXPECT_EQ(item.ExtraB, 0);
    EXPECT_NE(item.Data, nullptr);
    // The module must hand back a copy, never the host's own mesh.
    EXPECT_NE(item.Data.get(), input_.Mesh);
    EXPECT_EQ(input_.Item->Mark, 0);
    return *run_.Mesh();
  }

  THostInput input_;
  THostBlock block_;
  TRun run_;
};

// Strips that the engine made: cut to their Count, light colours, Strips in steps of 100.
void ExpectBuiltStrips(const TTriStrips& mesh) {
  EXPECT_GT(mesh.StripCount, 0);
  // The array keeps its spare entries: 2 strips still leave a length of 100. Only the first
  // StripCount entries are looked at below.
  EXPECT_EQ(Length(mesh.Strips.get()) % 100, 0);
  for (std::int32_t i = 0; i < mesh.StripCount; ++i) {
    const TStrip& strip = mesh.Strips.get()[i];
    EXPECT_EQ(strip.Count, Length(strip.Vertices.get()));
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(strip.Color[c], 0.5f);
      EXPECT_LT(strip.Color[c], 5.0 / 6.0);
    }
    EXPECT_EQ(strip.Color[3], 0.0f);
  }
  // Comparing sets proves that the strips cover each mesh triangle and add none; winding and
  // repeated triangles do not count.
  EXPECT_EQ(StripTriangles(mesh), MeshTriangles(mesh));
}

TEST_F(HostRun, TypicalRunStripsTheGridWithLnlsFromTheBlock) {
  block_ = MakeBlock(0, 4);
  // Force is byte 0 and Method follows at once as a little-endian 32-bit value, with no padding
  // between them. This pins the layout a host writes.
  const unsigned char want[5] = {0x00, 0x04, 0x00, 0x00, 0x00};
  ASSERT_EQ(std::memcmp(block_.Block->Data.get(), want, 5), 0);
  input_ = MakeInput(MakeGrid2x2());
  const TSnapshot before = Snapshot(input_, block_.Block);

  Run();
  const TTriStrips& out = Succeeded();
  EXPECT_EQ(out.VertexCount, 9);
  EXPECT_EQ(out.TriangleCount, 8);
  ASSERT_EQ(Length(out.Vertices.get()), 9);
  EXPECT_EQ(std::memcmp(out.Vertices.get(), input_.Mesh->Vertices.get(), 9 * sizeof(TVertex)), 0);
  ASSERT_EQ(Length(out.Triangles.get()), 8);
  // A triangle is three 4-byte indices, so 12 bytes each and 96 in all.
  EXPECT_EQ(std::memcmp(out.Triangles.get(), input_.Mesh->Triangles.get(), 8 * 12), 0);
  ExpectBuiltStrips(out);
  EXPECT_EQ(StripVertices(out), EngineStrips(*input_.Mesh, 4));
  // The run may change nothing the host owns except Mark, which the snapshot leaves out.
  EXPECT_EQ(Snapshot(input_, block_.Block), before);
}

// A mesh large enough that the copy and the engine's parallel phases run on worker threads:
// what comes back is the input's copy, covered with the engine's LNLN strips.
TEST_F(HostRun, CopiesAndStripsALargeMeshAsOnOneThread) {
  input_ = MakeInput(meshgen::MakeTriStrips(meshgen::Grid(400, 300)));
  TTriStrips& in = *input_.Mesh;
  std::vector<TVertex> normals(static_cast<std::size_t>(in.VertexCount.get()));
  // The middle component differs from vertex to vertex, so a piece copied to the wrong place would
  // not compare equal.
  for (std::size_t i = 0; i < normals.size(); ++i) normals[i] = {0.0, 1.0 / (1.0 + i), 1.0};
  Fill(in.Normals, normals);
  in.HasNormals = 1;
  const std::int32_t vertices = in.VertexCount;
  const std::int32_t triangles = in.TriangleCount;
  // Guards the premise of the test: the vertex array must exceed 2 MiB, or the run might not reach
  // the worker threads.
  ASSERT_GT(vertices * sizeof(TVertex), std::size_t{2} << 20);

  Run();
  const TTriStrips& out = Succeeded();
  ASSERT_EQ(Length(out.Vertices.get()), vertices);
  EXPECT_EQ(std::memcmp(out.Vertices.get(), in.Vertices.get(), vertices * sizeof(TVertex)), 0);
  ASSERT_EQ(Length(out.Normals.get()), vertices);
  EXPECT_EQ(std::memcmp(out.Normals.get(), normals.data(), vertices * sizeof(TVertex)), 0);
  ASSERT_EQ(Length(out.Triangles.get()), triangles);
  EXPECT_EQ(std::memcmp(out.Triangles.get(), in.Triangles.get(), triangles * sizeof(TTriangle)), 0);
  // No block was given, so the expected strips are those of method 3.
  EXPECT_EQ(StripVertices(out), EngineStrips(in, 3));
}

struct TRnCase {
  const char* Name;
  std::uint8_t Force;
  std::int32_t InputStripCount;  // the input carries strips when above 0
};

class HostRnRun : public HostRun, public ::testing::WithParamInterface<TRnCase> {};

// The engine must build strips in each case, either because Force overrides the input's strips or
// because the count is zero or negative. The two strips added here cover only two of eight
// triangles, so keeping them by mistake could not match the expected lists.
TEST_P(HostRnRun, GivesTheWorkedExample) {
  block_ = MakeBlock(GetParam().Force, 0);
  input_ = MakeInput(MakeGrid2x2());
  AddStrip(*input_.Mesh, {0, 1, 4}, 3, 0.6f);
  AddStrip(*input_.Mesh, {3, 4, 7}, 3, 0.7f);
  // Must follow the AddStrip calls, which have set the count to 2.
  SetStripCount(*input_.Mesh, GetParam().InputStripCount);

  Run();
  const TTriStrips& out = Succeeded();
  EXPECT_EQ(out.StripCount, 2);
  EXPECT_EQ(StripVertices(out), kRnStrips);
  EXPECT_EQ(Length(out.Strips.get()), 100);
  ExpectBuiltStrips(out);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostRnRun,
                         ::testing::Values(TRnCase{"ForceOverStrips", 1, 2},
                                           TRnCase{"NoStrips", 0, 0},
                                           TRnCase{"NegativeStripCount", 0, -3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HostRun, WithoutForceKeepsExactlyStripCountStrips) {
  block_ = MakeBlock(0, 0);
  input_ = MakeInput(MakeGrid2x2());
  TTriStrips& in = *input_.Mesh;
  AddStrip(in, {0, 1, 4, 3}, 4, 0.6f);     // list exactly Count long
  AddStrip(in, {1, 2, 5, 4, 8}, 3, 0.7f);  // longer than Count: only 3 are copied
  AddStrip(in, {6, 7}, 4, 0.8f);           // shorter than Count: the 2 there are
  AddStrip(in, {3, 4, 7}, 3, 0.9f);        // beyond StripCount: not a strip
  // Drops the count from 4 to 3, so the last strip stays in the array but outside the counted
  // range.
  SetStripCount(in, 3);
  const TSnapshot before = Snapshot(input_, block_.Block);

  Run();
  const TTriStrips& out = Succeeded();
  ASSERT_EQ(out.StripCount, 3);
  ASSERT_EQ(Length(out.Strips.get()), 3);
  // Each list has the smaller of Count and the input list's length: min(4, 4), min(3, 5) and
  // min(4, 2) give 4, 3 and 2 indices.
  const std::vector<std::vector<std::int32_t>> lists = {{0, 1, 4, 3}, {1, 2, 5}, {6, 7}};
  for (int i = 0; i < 3; ++i) {
    const TStrip& got = out.Strips.get()[i];
    const TStrip& had = in.Strips.get()[i];
    // Count is carried over unchanged even where the list is shorter, so the third strip still
    // says 4 with two indices.
    EXPECT_EQ(got.Count, had.Count);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(got.Color[c], had.Color[c]) << i << "," << c;
    const std::int32_t* v = got.Vertices;
    ASSERT_EQ(Length(v), static_cast<std::int32_t>(lists[i].size())) << i;
    EXPECT_EQ(std::vector<std::int32_t>(v, v + Length(v)), lists[i]);
    EXPECT_NE(v, had.Vertices.get());
    // A count of 1 means the output's strip is the sole holder; a list shared with the input would
    // have more.
    EXPECT_EQ(RefCountOf(v), 1);
  }
  EXPECT_EQ(Snapshot(input_, block_.Block), before);
}

struct TLnlnCase {
  const char* Name;
  bool WithBlock;
  bool Misaligned;
};

class HostDefaultRun : public HostRun, public ::testing::WithParamInterface<TLnlnCase> {};

// No block, or a block with Force 7 and Method 3 at an odd address, both mean LNLN with
// force: the input's strip is dropped and the engine's LNLN strips come back.
TEST_P(HostDefaultRun, BuildsLnlnStripsOverTheInputsOwn) {
  // Without a block, block_ stays empty and the run gets a null pointer.
  if (GetParam().WithBlock) block_ = MakeBlock(7, 3, GetParam().Misaligned);
  input_ = MakeInput(MakeMethodProbe());
  // One valid strip with StripCount 1, which would be kept if force were not in effect.
  AddStrip(*input_.Mesh, {0, 1, 8}, 3, 0.6f);

  Run();
  const TTriStrips& out = Succeeded();
  ExpectBuiltStrips(out);
  // Each method is tried, and only 3 may match. This needs a mesh on which method 3 differs from
  // the other four; the small grid is not promised to do that.
  for (std::int32_t method = 0; method < 5; ++method) {
    EXPECT_EQ(StripVertices(out) == EngineStrips(*input_.Mesh, method), method == 3) << method;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostDefaultRun,
                         ::testing::Values(TLnlnCase{"NoBlock", false, false},
                                           TLnlnCase{"ForceSeven", true, false},
                                           TLnlnCase{"ForceSevenAtOddAddress", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One row per rule: an unset flag gives no normals, any nonzero flag copies them, and surplus
// normals are cut to VertexCount, so 12 with 9 vertices give 9.
struct TNormalsCase {
  const char* Name;
  std::uint8_t HasNormals;
  std::int32_t NormalsLength;
  std::int32_t WantLength;
};

class HostNormals : public HostRun, public ::testing::WithParamInterface<TNormalsCase> {};

TEST_P(HostNormals, AreCopiedOnlyWhenHasNormalsIsSet) {
  input_ = MakeInput(MakeGrid2x2());
  std::vector<TVertex> normals;
  // The last component counts up from 1.0, so each normal is distinct and a shifted copy would
  // show.
  for (int i = 0; i < GetParam().NormalsLength; ++i) normals.push_back({0.0, 0.0, 1.0 + i});
  Fill(input_.Mesh->Normals, normals);
  input_.Mesh->HasNormals = GetParam().HasNormals;

  Run();
  const TTriStrips& out = Succeeded();
  // The flag comes back as the same byte: 7 stays 7 and is not reduced to 1.
  EXPECT_EQ(out.HasNormals, GetParam().HasNormals);
  const TVertex* got = out.Normals;
  ASSERT_EQ(Length(got), GetParam().WantLength);
  if (got != nullptr) {
    EXPECT_EQ(std::memcmp(got, normals.data(), Length(got) * sizeof(TVertex)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostNormals,
                         ::testing::Values(TNormalsCase{"Unset", 0, 9, 0},
                                           TNormalsCase{"SetBySeven", 7, 9, 9},
                                           TNormalsCase{"LongerThanVertexCount", 1, 12, 9}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HostRun, CopiesAuxAAndAuxBlockWholeAndLeavesAuxBAndAuxCEmpty) {
  input_ = MakeInput(MakeGrid2x2());
  TTriStrips& in = *input_.Mesh;
  const std::vector<std::uint8_t> aux_a = {1, 2, 3, 4, 5, 6, 7};
  Fill(in.AuxA, aux_a);
  // AuxB and AuxC get contents so that their null results below show they were skipped, not that
  // there was nothing to copy.
  Fill(in.AuxB, std::vector<std::uint8_t>{9, 9, 9});
  Fill(in.AuxC, std::vector<std::uint8_t>{8, 8});
  // Falls from 200 to 165, a different value in each of the 36 bytes.
  for (int i = 0; i < 36; ++i) in.AuxBlock[i] = static_cast<unsigned char>(200 - i);

  Run();
  const TTriStrips& out = Succeeded();
  const std::uint8_t* got = out.AuxA;
  ASSERT_EQ(Length(got), 7);
  EXPECT_EQ(std::vector<std::uint8_t>(got, got + 7), aux_a);
  EXPECT_NE(got, in.AuxA.get());
  EXPECT_EQ(std::memcmp(out.AuxBlock, in.AuxBlock, 36), 0);
  EXPECT_EQ(out.AuxB.get(), nullptr);
  EXPECT_EQ(out.AuxC.get(), nullptr);
}

TEST_F(HostRun, KeepsShortVerticesShortAndTheCountAsItStands) {
  input_ = MakeInput(MakeGrid2x2());
  // The grid still uses vertex 8, which now lies past the end of Vertices but below the
  // VertexCount of 10. The run must succeed, since indices are checked against the count and
  // stripping does not need the coordinates.
  SetLength(input_.Mesh->Vertices, 8);
  input_.Mesh->VertexCount = 10;

  Run();
  const TTriStrips& out = Succeeded();
  EXPECT_EQ(out.VertexCount, 10);
  ASSERT_EQ(Length(out.Vertices.get()), 8);
  EXPECT_EQ(std::memcmp(out.Vertices.get(), input_.Mesh->Vertices.get(), 8 * sizeof(TVertex)), 0);
  ExpectBuiltStrips(out);
}

class HostBadInput : public HostRun, public ::testing::WithParamInterface<TBadInput> {};

TEST_P(HostBadInput, ReportsItsPhaseAndLeavesTheInputAsItWas) {
  GetParam().Make(input_, block_);
  // Taken after Make, so the snapshot already holds the malformed values and the comparison shows
  // only what the run changed.
  const TSnapshot before = Snapshot(input_, block_.Block);

  Run();
  EXPECT_EQ(run_.List, nullptr);
  // Mark is cleared even when the run fails, in the setup phase too.
  EXPECT_EQ(input_.Item->Mark, 0);
  EXPECT_EQ(Snapshot(input_, block_.Block), before);
  ASSERT_FALSE(run_.Stderr.empty());
  EXPECT_TRUE(HoldsInOrder(run_.Stderr, {"Bug alert!"}));
  EXPECT_TRUE(HoldsInOrder(run_.Stderr, {"Lintavor version 0.8.2 (5/2002)"}));
  EXPECT_TRUE(HoldsInOrder(run_.Stderr, *GetParam().Lines))
      << ::testing::PrintToString(run_.Stderr);
  // Nothing may follow the phase's own lines in the report.
  EXPECT_EQ(run_.Stderr.back(), GetParam().Lines->back());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostBadInput, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return info.param.Name; });

// The first run leaves a mesh held by the module; the second fails in setup and must not release
// or replace it.
TEST_F(HostRun, AFailedSetupLeavesTheHeldMeshAlone) {
  input_ = MakeInput(MakeGrid2x2());
  block_ = MakeBlock(1, 0);
  Run();
  const TTriStrips& held = Succeeded();
  TDataList* first = run_.List;
  // The first list is set aside, as the next Run overwrites run_.List.
  run_.List = nullptr;

  THostBlock broken = MakeBlockWithoutRecord();
  // After the swap the run uses the broken block, which teardown releases through block_, while
  // broken holds the good one and is released below.
  std::swap(block_, broken);
  Run();
  EXPECT_EQ(run_.List, nullptr);
  EXPECT_TRUE(HoldsInOrder(run_.Stderr, kSetupLines));
  // held still refers to the module's mesh, so this read would touch freed memory if the failed
  // run had released it.
  EXPECT_EQ(StripVertices(held), kRnStrips);  // still the module's, still intact
  ReleaseBlock(broken);
  TLoadedModule::ReleaseOutput(first);
}

TEST_F(HostRun, NoListOrNoItemsGivesNullWithoutAReport) {
  input_ = MakeInput(MakeGrid2x2());
  {
    // Main is called directly because the first call needs a null list, which Run would pass only
    // with an empty input_.
    TStderrCapture capture;
    EXPECT_EQ(Module().Main(nullptr, nullptr, nullptr), nullptr);
    input_.List->Items = nullptr;
    EXPECT_EQ(Module().Main(nullptr, input_.List, nullptr), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
  }
  // The marker survives, so the early return happens before the item is touched.
  EXPECT_EQ(input_.Item->Mark, kMarkBeforeRun);
  input_.List->Items = input_.Item;
}

TEST_F(HostRun, FreeDataReleasesOnlyTheLatestMeshWhateverItsArgument) {
  int canary = 7;
  // Relies on the FreeData in each teardown, since a mesh left by another test would be released
  // here.
  EXPECT_EQ(Module().FreeData(&canary), 0) << "nothing held yet";

  input_ = MakeInput(MakeGrid2x2());
  block_ = MakeBlock(1, 0);
  Run();
  TTriStrips* earlier = run_.Mesh();
  // Frees only the list of the first run; the mesh stays alive and is read again below.
  TLoadedModule::ReleaseOutput(run_.List);
  Run();  // replaces the held mesh; the earlier one is left to whoever still reads it
  // The earlier mesh is still allocated, so the new one cannot have the same address.
  ASSERT_NE(run_.Mesh(), earlier);

  EXPECT_EQ(Module().FreeData(&canary), 0);
  // The first call dropped the held mesh, so this one must find nothing; releasing it again would
  // be a double free.
  EXPECT_EQ(Module().FreeData(nullptr), 0) << "released once only";
  EXPECT_EQ(canary, 7);
  EXPECT_EQ(StripVertices(*earlier), kRnStrips);
  // The second run made the module let go of this mesh without freeing it, so neither FreeData nor
  // teardown would release it.
  ReleaseTriStrips(earlier);  // the host's to release now, as nothing in the module holds it
}

}  // namespace
}  // namespace lintavor::testing
