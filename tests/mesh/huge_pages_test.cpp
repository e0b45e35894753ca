#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh/huge_pages.h"
#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;

// The VmFlags line of the mapping that holds address a, from /proc/self/smaps; empty when
// no mapping holds it.
std::string VmFlagsAt(std::uintptr_t a) {
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long first = 0;
    unsigned long long last = 0;
    char dash = 0;
    if (std::sscanf(line.c_str(), "%llx%c%llx", &first, &dash, &last) == 3 && dash == '-') {
      inside = first <= a && a < last;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line + " ";
    }
  }
  return {};
}

// The first huge-page boundary inside block.
std::uintptr_t AlignedInside(const void* block) {
  return (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
}

TEST(HugePages, LargeSharedBlocksAskForThemAcrossAResize) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this system has no transparent huge pages";
  }
  void* block = SharedAlloc(kHugePageBlock + 3 * kHugePage);
  EXPECT_NE(VmFlagsAt(AlignedInside(block)).find(" hg "), std::string::npos)
      << VmFlagsAt(AlignedInside(block));
  block = SharedResize(block, 4 * kHugePageBlock);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + 4 * kHugePageBlock;
  // The last whole huge page of the grown block.
  EXPECT_NE(VmFlagsAt((end & ~(kHugePage - 1)) - kHugePage).find(" hg "), std::string::npos);
  SharedRelease(block);
}

TEST(HugePages, SmallBlocksAndNullAreLeftAlone) {
  alignas(4096) static unsigned char small[kHugePageBlock];
  EXPECT_EQ(AdviseHugePages(small, sizeof small - 1), small);
  EXPECT_EQ(VmFlagsAt(AlignedInside(small)).find(" hg "), std::string::npos);
  EXPECT_EQ(AdviseHugePages(nullptr, 8 * kHugePageBlock), nullptr);
}

}  // namespace
}  // namespace lintavor
