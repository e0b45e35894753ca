// Lintavor_SETUP_FUNC and Lintavor_FREE_SETUP_DATA through the loaded library on a machine
// without a window system: the dialog cannot be shown, so no block comes back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"

namespace lintavor::testing {
namespace {

TEST(HostSetup, WithoutAWindowSystemGivesNoBlockAndLeavesTheGivenOneAlone) {
  setenv("DISPLAY", "", 1);
  EXPECT_EQ(Module().Setup(nullptr), nullptr);

  THostBlock given = MakeBlock(0, 2);
  const TSnapshot before = Snapshot(THostInput{}, given.Block);
  EXPECT_EQ(Module().Setup(given.Block), nullptr);
  EXPECT_EQ(Snapshot(THostInput{}, given.Block), before);
  ReleaseBlock(given);
}

TEST(HostSetup, FreeSetupDataOfNullReturnsZero) { EXPECT_EQ(Module().FreeSetupData(nullptr), 0); }

}  // namespace
}  // namespace lintavor::testing
