// Get_Modules and Free_DLL_Descr with the accounted heap: what each call allocates and
// releases, and a failed allocation at each point.
#include <gtest/gtest.h>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

class InProcessDescriptor : public ::testing::Test {
 protected:
  void TearDown() override {
    SharedHeapFailAt(0);
    EXPECT_EQ(LiveBlocks(), before_);
    EXPECT_EQ(BadReleases(), bad_before_);
  }

  std::set<const void*> before_ = LiveBlocks();
  long bad_before_ = BadReleases();
};

TEST_F(InProcessDescriptor, FreeDllDescrLeavesTheRecordAndTheInputTypesToTheHost) {
  TDLLDescr* list = Get_Modules();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(LiveBlocks().size(), before_.size() + 8);
  TModuleDescr* module = list->Modules;
  TTypeEntry* input_types = module->Inputs.get()->Types;
  // A Detail block on the output entry is the module's to release.
  module->Outputs.get()->Types.get()[0].Detail = SharedAlloc(16);

  EXPECT_EQ(Free_DLL_Descr(list), 0);
  std::set<const void*> want = before_;
  want.insert(list);
  want.insert(input_types);
  EXPECT_EQ(LiveBlocks(), want);
  SharedRelease(input_types);
  SharedRelease(list);
}

TEST_F(InProcessDescriptor, AFailedAllocationGivesNullAndLeavesNothing) {
  long k = 1;
  for (; k < 20; ++k) {
    SharedHeapFailAt(k);
    TDLLDescr* list = Get_Modules();
    SharedHeapFailAt(0);
    if (list != nullptr) {
      TTypeEntry* input_types = list->Modules.get()->Inputs.get()->Types;
      Free_DLL_Descr(list);
      SharedRelease(input_types);
      SharedRelease(list);
      break;
    }
    EXPECT_EQ(LiveBlocks(), before_) << k;
  }
  EXPECT_EQ(k, 9) << "eight allocations";
}

}  // namespace
}  // namespace lintavor::testing
