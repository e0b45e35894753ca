// Lintavor_SETUP_FUNC on a setup block built from the fuzzer's bytes (none, one without a
// record, any Force byte and Method, the record at an odd address), with the scripted
// presenter playing a user who selects, ticks, clicks and closes the dialog in any order,
// and a shared-heap allocation that fails. The given block must be unchanged, a new block
// must hold what the dialog showed when it closed, and releasing it must leave nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "tests/module/host_records.h"
#include "tests/support/scripted_presenter.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void Require(bool ok, const char* what) {
  if (!ok) Finding(what);
}

THostBlock MakeGivenBlock(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return THostBlock{};
    case 1:
      return MakeBlockWithoutRecord();
    default: {
      const auto force = in.ConsumeIntegral<std::uint8_t>();
      const std::int32_t method =
          in.ConsumeBool() ? in.ConsumeIntegralInRange(-3, 7) : in.ConsumeIntegral<std::int32_t>();
      return MakeBlock(force, method, in.ConsumeBool());
    }
  }
}

TScript MakeScript(FuzzedDataProvider& in) {
  TScript script;
  const int steps = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < steps; ++i) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0:
        script.push_back(Select(in.ConsumeBool() ? in.ConsumeIntegralInRange(-3, 7)
                                                 : in.ConsumeIntegral<std::int32_t>()));
        break;
      case 1:
        script.push_back(Tick());
        break;
      case 2:
        script.push_back(Untick());
        break;
      case 3:
        script.push_back(ClickLink());
        break;
      case 4:
        script.push_back({TUserAction::TKind::Close, in.ConsumeIntegralInRange(-1, 3)});
        break;
      default:
        script.push_back(Fail());
        break;
    }
  }
  // Without a closing step the scripted user presses OK.
  return script;
}

}  // namespace
}  // namespace lintavor::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lintavor;
  using namespace lintavor::testing;
  static TScriptedPresenter presenter;
  presenter.Setups.clear();

  FuzzedDataProvider in(data, size);
  const long fail_at = in.ConsumeIntegralInRange<long>(-3, 3);
  const std::set<const void*> before = LiveBlocks();
  const long bad_before = BadReleases();
  THostBlock given = MakeGivenBlock(in);
  const std::set<const void*> with_given = LiveBlocks();
  const TSnapshot snapshot = Snapshot(THostInput{}, given.Block);
  presenter.ScriptSetup(MakeScript(in));

  SharedHeapFailAt(fail_at);
  TSetupBlock* made = Lintavor_SETUP_FUNC(given.Block);
  SharedHeapFailAt(0);

  Require(Snapshot(THostInput{}, given.Block) == snapshot, "the given block changed");
  Require(presenter.Setups.size() <= 1, "more than one dialog");
  if (made != nullptr) {
    Require(presenter.Setups.size() == 1 && presenter.Setups[0].Result == 1, "a block without OK");
    const TShownSetup& shown = presenter.Setups[0];
    Require(made != given.Block && made->Size == 5 && made->Data.get() != nullptr, "new block");
    const TSetupParams& params = *made->Data.get();
    Require(params.Force == (shown.ForceAfter ? 1 : 0), "Force is not what the dialog showed");
    const std::int32_t want = shown.ItemIndexAfter < 0 ? 3 : shown.ItemIndexAfter;
    Require(params.Method == want, "Method is not what the dialog showed");
    Require(params.Method >= 0 && params.Method <= 4, "Method outside the engine's methods");
    Require(LiveBlocks().size() == with_given.size() + 2, "a new block is two allocations");
    Lintavor_FREE_SETUP_DATA(made);
  }
  Require(LiveBlocks() == with_given, "blocks left allocated");
  Require(BadReleases() == bad_before, "a block released twice or never allocated");
  ReleaseBlock(given);
  Require(LiveBlocks() == before, "host blocks");
  return 0;
}
