/*
 * Builds the table of failing runs and the report lines expected from each. A case stores a
 * closure, not a mesh, so records are allocated only when a test calls Make, and the test then
 * owns them. Most cases start from the valid 2 by 2 grid and spoil one thing, which ties the
 * failure to that one change.
 */
#include "tests/module/bad_inputs.h"

#include "engine/methods.h"

namespace lintavor::testing {

// Order matters in these lists: the run test looks for the lines in sequence and expects the last
// one to end the whole report.
const std::vector<std::string> kSetupLines = {"where: Lintavor_MAIN_MODULE_FUNC",
                                              "part: Setup parameters"};
const std::vector<std::string> kExchangeLines = {"where: Lintavor_MAIN_MODULE_FUNC",
                                                 "part: Data exchange"};
const std::vector<std::string> kStripLines = {"where: Lintavor_MAIN_MODULE_FUNC",
                                              "part: Stripification",
                                              "It's also possible that there were some errors",
                                              "in the triangulation. Please check the input data."};

namespace {

// The grid run by LNLN with force, changed by edit.
TBadInput GridCase(std::string name, const std::vector<std::string>& lines,
                   std::function<void(TTriStrips&)> edit, std::uint8_t force = 1,
                   std::int32_t method = kLNLN) {
  // The closure copies edit, force and method because it runs long after this call returns. Only
  // the address of lines is kept, so it must name an object that outlives the table.
  return {std::move(name),
          [=](THostInput& input, THostBlock& block) {
            input = MakeInput(MakeGrid2x2());
            // The edit comes after MakeInput, on a fresh grid, so no case sees another's damage.
            edit(*input.Mesh);
            block = MakeBlock(force, method);
          },
          &lines};
}

void SetTriangle(TTriStrips& mesh, int t, int k, std::int32_t v) { mesh.Triangles.get()[t][k] = v; }

}  // namespace

const std::vector<TBadInput>& BadInputs() {
  static const std::vector<TBadInput> cases = {
      {"BlockWithoutRecord",
       [](THostInput& input, THostBlock& block) {
         input = MakeInput(MakeGrid2x2());
         block = MakeBlockWithoutRecord();
       },
       &kSetupLines},
      {"ItemWithoutMesh",
       [](THostInput& input, THostBlock& block) {
         input = MakeInput(nullptr);
         block = MakeBlock(1, 3);
       },
       &kExchangeLines},
      GridCase(
          "StripsShorterThanStripCount", kExchangeLines,
          [](TTriStrips& mesh) {
            AddStrip(mesh, {0, 1, 4, 3}, 4, 0.6f);
            AddStrip(mesh, {1, 2, 5}, 3, 0.7f);
            // AddStrip left StripCount at 2; raising it to 3 claims an entry the array lacks.
            // Force is 0 here, so the run has to read these strips instead of replacing them.
            SetStripCount(mesh, 3);
          },
          0),
      GridCase("TrianglesShorterThanTriangleCount", kStripLines,
               [](TTriStrips& mesh) { SetLength(mesh.Triangles, 6); }),
      GridCase("VertexIndexAtVertexCount", kStripLines,
               [](TTriStrips& mesh) { SetTriangle(mesh, 5, 2, 9); }),
      GridCase("NegativeVertexIndex", kStripLines,
               [](TTriStrips& mesh) { SetTriangle(mesh, 0, 1, -1); }),
      GridCase(
          "MethodAboveRange", kStripLines, [](TTriStrips&) {}, 1, 5),
      GridCase(
          "MethodBelowRange", kStripLines, [](TTriStrips&) {}, 1, -1),
      GridCase("NegativeTriangleCount", kStripLines,
               [](TTriStrips& mesh) { mesh.TriangleCount = -1; }),
      GridCase("NegativeVertexCount", kStripLines, [](TTriStrips& mesh) { mesh.VertexCount = -2; }),
  };
  return cases;
}

}  // namespace lintavor::testing
