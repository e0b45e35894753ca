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

// One mapping of /proc/self/smaps: its address range and its VmFlags line.
struct TMapping {
  std::uintptr_t First = 0;
  std::uintptr_t Last = 0;
  std::string Flags;
  bool AsksForHugePages() const { return Flags.find(" hg ") != std::string::npos; }
};

// The mapping that holds address a; empty when none does.
TMapping MappingAt(std::uintptr_t a) {
  std::ifstream smaps("/proc/self/smaps");
  TMapping mapping;
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long first = 0;
    unsigned long long last = 0;
    char dash = 0;
    if (std::sscanf(line.c_str(), "%llx%c%llx", &first, &dash, &last) == 3 && dash == '-') {
      inside = first <= a && a < last;
      if (inside) mapping = TMapping{first, last, {}};
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      mapping.Flags = line + " ";
      return mapping;
    }
  }
  return {};
}

bool HasTransparentHugePages() {
  return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
}

TEST(HugePages, LargeSharedBlocksAskForThemInOneMappingAcrossResizes) {
  if (!HasTransparentHugePages()) GTEST_SKIP() << "this system has no transparent huge pages";
  // One mapping for the whole block is what lets the C library grow it by remapping
  // instead of copying.
  std::size_t n = kHugePageBlock + 3 * kHugePage;
  void* block = SharedAlloc(n);
  for (int step = 0; step < 3; ++step) {
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const TMapping mapping = MappingAt(first);
    EXPECT_TRUE(mapping.AsksForHugePages()) << "step " << step << ": " << mapping.Flags;
    EXPECT_LE(first + n, mapping.Last) << "step " << step;
    n += 5 * kHugePage + 4096;
    block = SharedResize(block, n);
  }
  SharedRelease(block);
}

TEST(HugePages, SmallBlocksAndNullAreLeftAlone) {
  alignas(4096) static unsigned char small[kHugePageBlock];
  EXPECT_EQ(AdviseHugePages(small, sizeof small - 1), small);
  EXPECT_FALSE(MappingAt(reinterpret_cast<std::uintptr_t>(small) + kHugePage).AsksForHugePages());
  EXPECT_EQ(AdviseHugePages(nullptr, 8 * kHugePageBlock), nullptr);
}

}  // namespace
}  // namespace lintavor
