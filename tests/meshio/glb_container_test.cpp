// A .glb put together in its BIN chunk's own block is the file that a copy makes, and
// reads back to its parts, whether the block has room for it or not.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "meshio/glb_container.h"

namespace {

struct Join {
  const char* name;
  std::string json, bin;
  bool has_bin;
  std::size_t room;  // capacity asked of the BIN's block beyond its bytes
};

void PrintTo(const Join& c, std::ostream* os) { *os << c.name; }

class GlbJoins : public testing::TestWithParam<Join> {};

TEST_P(GlbJoins, InTheBinsBlockGiveTheCopysFile) {
  const Join& j = GetParam();
  const std::string copied = meshio::JoinGlb(j.json, j.bin, j.has_bin);
  std::string bin = j.bin;
  bin.reserve(bin.size() + j.room);
  const char* block = bin.data();
  const std::string joined = meshio::JoinGlb(j.json, std::move(bin), j.has_bin);
  EXPECT_EQ(joined, copied);
  if (j.has_bin && j.room >= 64) {
    EXPECT_EQ(joined.data(), block) << "built in place";
  }
  const meshio::GlbChunks chunks = meshio::SplitGlb(joined);
  EXPECT_EQ(chunks.has_bin, j.has_bin);
  if (j.has_bin) {
    EXPECT_EQ(chunks.bin.substr(0, j.bin.size()), j.bin);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlbJoins,
    testing::Values(Join{"padded_with_room", R"({"a":1})", std::string("\1\2\3\4\5", 5), true, 64},
                    Join{"aligned_with_room", R"({"ab":1})", std::string(4096, '\7'), true, 4096},
                    Join{"without_room", R"({"a":1})", std::string(100, '\3'), true, 0},
                    Join{"no_bin", R"({"asset":{}})", "", false, 64}),
    [](const testing::TestParamInfo<Join>& i) { return std::string(i.param.name); });

}  // namespace
