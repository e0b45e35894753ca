// lintavor.dll in a host built with the VCL's ShareMem: borlndmm.dll (the stand-in, linked
// into this program) is in the process before the module loads, so every block that crosses
// the boundary comes from it and goes back to it. This suite loads and unloads the module
// itself, on the test's thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"
#include "tests/windows/borlndmm_standin.h"
#include "tests/windows/window_driver.h"

namespace lintavor::testing {
namespace {

std::uint16_t ControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

long Requests() { return StandinCalls(kGetMem) + StandinCalls(kReallocMem); }

class VclHostModule : public ::testing::Test {
 protected:
  // 53-bit precision and the division-by-zero fault unmasked: not what the module sets.
  static constexpr std::uint16_t kHostControlWord = 0x027B;

  static void SetUpTestSuite() {
    live_before_load_ = StandinLiveBlocks();
    SetControlWord(kHostControlWord);
    module_ = std::make_unique<TLoadedModule>();
    control_word_after_load_ = ControlWord();
  }
  static void TearDownTestSuite() { module_.reset(); }

  // A run without a block on the grid, and the host's releases after it. Returns the
  // requests that the run made of the manager.
  static long RunAndRelease() {
    THostInput input = MakeInput(MakeGrid2x2());
    const long before = Requests();
    TDataList* output = module_->Main(nullptr, input.List, nullptr);
    const long made = Requests() - before;
    EXPECT_NE(output, nullptr);
    if (output == nullptr) return made;
    EXPECT_TRUE(StandinOwns(output));
    EXPECT_TRUE(StandinOwns(output->Items.get()));
    const auto* mesh = static_cast<const TTriStrips*>(output->Items.get()->Data.get());
    EXPECT_TRUE(StandinOwns(mesh));
    EXPECT_TRUE(StandinOwns(reinterpret_cast<const unsigned char*>(mesh->Strips.get()) - 8));
    TLoadedModule::ReleaseOutput(output);
    EXPECT_EQ(module_->FreeData(nullptr), 0);
    ReleaseInput(input);
    return made;
  }

  static inline long live_before_load_ = 0;
  static inline std::uint16_t control_word_after_load_ = 0;
  static inline std::unique_ptr<TLoadedModule> module_;
};

// The processor reads back its reserved bits as it likes; the defined ones must be 0x133F.
constexpr std::uint16_t kDefinedBits = 0x1F3F;

TEST_F(VclHostModule, LoadingMasksTheFloatingPointFaultsOfTheLoadingThread) {
  EXPECT_EQ(control_word_after_load_ & kDefinedBits, 0x133F);
  ASSERT_EQ(ControlWord() & kDefinedBits, 0x133F);
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
}

// Between runs only the engine's working tables stay, and they stay the same.
TEST_F(VclHostModule, RunsTakeEveryBlockFromTheManagerAndGiveItBack) {
  EXPECT_GT(RunAndRelease(), 0);
  const long live_after_first = StandinLiveBlocks();
  EXPECT_GT(live_after_first, live_before_load_);
  RunAndRelease();
  EXPECT_EQ(StandinLiveBlocks(), live_after_first);
}

// The output list is the run's second-to-last request; the manager refuses it.
TEST_F(VclHostModule, AnOutputListTheManagerRefusesShowsTheMemoryErrorBox) {
  RunAndRelease();
  const long live = StandinLiveBlocks();
  const long per_run = RunAndRelease();

  THostInput input = MakeInput(MakeGrid2x2());
  TDataList* output = nullptr;
  {
    TUser user([] {
      HWND box = WaitForWindow("#32770", "Error");
      EXPECT_NE(box, nullptr) << "no message box";
      if (box == nullptr) return;
      EXPECT_NE(FindDescendant(box, "Static", "Memory error"), nullptr);
      EXPECT_NE(FindDescendant(box, "Button", "Cancel"), nullptr);
      HWND ok = FindDescendant(box, "Button", "OK");
      EXPECT_NE(ok, nullptr);
      ClickButton(ok);
    });
    StandinFailAt(per_run - 1);
    output = module_->Main(nullptr, input.List, nullptr);
  }
  StandinFailAt(0);
  EXPECT_EQ(output, nullptr);
  EXPECT_EQ(input.Item->Mark, 0);
  EXPECT_EQ(module_->FreeData(nullptr), 0);
  ReleaseInput(input);
  EXPECT_EQ(StandinLiveBlocks(), live);
}

// Last of the suite: unloading gives the engine's tables back, and nothing else is left.
TEST_F(VclHostModule, UnloadingReleasesTheEngineTables) {
  RunAndRelease();
  EXPECT_GT(StandinLiveBlocks(), live_before_load_);
  module_.reset();
  EXPECT_EQ(GetModuleHandleA("lintavor.dll"), nullptr);
  EXPECT_EQ(StandinLiveBlocks(), live_before_load_);
}

}  // namespace
}  // namespace lintavor::testing
