// orvu's cache strips: --method cache gives the C library's strips for the cache size, in
// every output that carries strips, checked; --best-by acmr ranks them with the five
// methods; the batch's workers get both options.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lintavor/lintavor.h"
#include "meshio/ply_reader.h"
#include "orvu_process.h"

namespace orvu_test {
namespace {

// Runs the orvu program as a child process on a bundled mesh and compares what it prints and
// writes with strips computed in-process by the lintavor C library. LibraryStrips builds the
// reference from the input mesh and StripsOf takes the strips out of a written one, so a plain
// equality test covers strip order and the vertex order within each strip. JsonNumber picks single
// figures out of the JSON report by pattern. The tests work in folders named for the case, and
// exit codes are checked before the output is examined.
const std::string kChecked = "checked         yes: every triangle in exactly one strip";

// The strips of lintavor_stripify_cache on the triangles of mesh, cut apart.
std::vector<std::vector<std::int32_t>> LibraryStrips(const meshio::Mesh& mesh, unsigned size) {
  std::vector<unsigned int> list;
  for (const meshio::Triangle& t : mesh.triangles) {
    for (int k = 0; k < 3; ++k) list.push_back(static_cast<unsigned int>(t[k]));
  }
  // The library writes into a buffer the caller provides, so it is sized by the library's own
  // bound for this index count and only the first written entries are read.
  std::vector<unsigned int> out(lintavor_stripify_bound(list.size()));
  std::size_t written = 0;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need a
  // void function. The last argument, ~0u, is the index that separates strips.
  EXPECT_EQ(lintavor_stripify_cache(out.data(), &written, list.data(), list.size(),
                                    mesh.vertices.size(), size, ~0u),
            LINTAVOR_OK);
  // Starts with one open strip, and each separator opens another: 0 1 2 ~0u 3 4 5 gives two
  // strips. Empty output therefore gives one empty strip, not none, and a trailing separator would
  // add an empty one.
  std::vector<std::vector<std::int32_t>> strips(1);
  for (std::size_t i = 0; i < written; ++i) {
    if (out[i] == ~0u) {
      strips.emplace_back();
    } else {
      strips.back().push_back(static_cast<std::int32_t>(out[i]));
    }
  }
  return strips;
}

std::vector<std::vector<std::int32_t>> StripsOf(const meshio::Mesh& mesh) {
  std::vector<std::vector<std::int32_t>> strips;
  for (const meshio::Strip& s : mesh.strips) strips.push_back(s.indices);
  return strips;
}

// Gives the number right after the first match of pattern, which is a regular expression, so
// literal braces need escaping. With no match it records a failure and returns -1, letting the
// caller's other checks run. Signs and exponents are not read.
double JsonNumber(const std::string& json, const std::string& pattern) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(json, m, std::regex(pattern + "([0-9.]+)"))) << pattern << json;
  return m.empty() ? -1 : std::stod(m[1]);
}

class CacheSizes : public testing::TestWithParam<unsigned> {};

// The PLY's strips are the library's, the summary and JSON give their cache figures, and
// a glTF of them reads back with strips that check.
TEST_P(CacheSizes, MethodCacheWritesTheLibrarysStripsAndChecks) {
  const unsigned size = GetParam();
  const std::string dir = TempFolder("cache_" + std::to_string(size));
  const Outcome o = RunOrvu({"run", BUNDLED_MESH, "--method", "cache", "--cache-size",
                             std::to_string(size), "--check", "--no-gui", "-o", dir + "/s.ply",
                             "-o", dir + "/s.glb", "-o", dir + "/s.obj", "--json", dir + "/s.json"},
                            dir);
  // Stops here on failure, since everything below reads files this run should have written.
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find(kChecked), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("cache strips for a " + std::to_string(size) + "-entry FIFO (this run)"),
            std::string::npos)
      << o.out;
  const meshio::Mesh input = meshio::ReadPly(ReadFile(BUNDLED_MESH), BUNDLED_MESH);
  const meshio::Mesh written = meshio::ReadPly(ReadFile(dir + "/s.ply"), dir + "/s.ply");
  const auto expected = LibraryStrips(input, size);
  EXPECT_EQ(StripsOf(written), expected);
  const std::string json = ReadFile(dir + "/s.json");
  // The pattern needs a digit straight after the colon, so a "strips" key that opens an object is
  // passed over.
  EXPECT_EQ(JsonNumber(json, "\"strips\": "), static_cast<double>(expected.size()));
  EXPECT_EQ(JsonNumber(json, "\"fifo_n\": \\{\"cache_size\": "), size);
  const double acmr = JsonNumber(json, "\"cache_size\": [0-9]+, \"acmr\": ");
  // Between a vertex for every two triangles and one for every triangle corner.
  EXPECT_GT(acmr, 0.5);
  EXPECT_LT(acmr, 3.0);
  // Only these two sizes have a fixed fifo16 or fifo32 figure to compare with. The dot in the
  // pattern does not match a line break, so that figure must stand on the same line as the strips
  // object.
  if (size == 16 || size == 32) {
    const std::string fifo = "\"fifo" + std::to_string(size) + "\": \\{\"acmr\": ";
    EXPECT_EQ(JsonNumber(json, "\"strips\": \\{\"indices\": [0-9]+, .*" + fifo), acmr);
  }
  // With --keep-strips the second run checks the strips stored in the file. The OBJ is checked
  // only by the strip count in its text.
  for (const char* file : {"s.glb", "s.ply"}) {
    const Outcome back =
        RunOrvu({"run", dir + "/" + file, "--keep-strips", "--check", "--no-gui"}, dir);
    ASSERT_EQ(back.exit_code, 0) << file << back.err;
    EXPECT_NE(back.out.find(kChecked), std::string::npos) << file << back.out;
  }
  EXPECT_NE(ReadFile(dir + "/s.obj").find(std::to_string(expected.size()) + " triangle strips"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FromThreeTo256, CacheSizes, testing::Values(3u, 16u, 32u, 256u));

// The kept output has the lowest ACMR of the six lines; on the bundled knot, a ring of long
// rows, the cache strips beat every method's.
TEST(BestByAcmr, KeepsTheLowestAcmrOfTheFiveMethodsAndTheCacheStrips) {
  const std::string dir = TempFolder("best_by_acmr");
  const Outcome o = RunOrvu({"run", BUNDLED_MESH, "--method", "best", "--best-by", "acmr",
                             "--cache-size", "32", "--check", "--no-gui", "--json", "-"},
                            dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // Each method's record must be on a line of its own: the greedy .* would otherwise join two
  // records, taking the name from the first and the figures from the last.
  const std::regex line(
      "\\{\"method\": \"([A-Za-z]+)\".*\"acmr\": ([0-9.]+), \"best\": (true|false)");
  // Both starting values make a bad report fail: with no record marked best, kept stays -1, and if
  // every ACMR were above 2, lowest would stay 2 and differ from kept.
  double lowest = 2, kept = -1;
  std::vector<std::string> names;
  std::string best;
  for (std::sregex_iterator it(o.out.begin(), o.out.end(), line), end; it != end; ++it) {
    names.push_back((*it)[1]);
    const double acmr = std::stod((*it)[2]);
    lowest = std::min(lowest, acmr);
    if ((*it)[3] == "true") {
      kept = acmr;
      best = (*it)[1];
    }
  }
  // Compares the order of the records as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"RN", "LNRN", "LS", "LNLN", "LNLS", "cache"}));
  // Exact equality is sound here because both values come from the same parsed numbers, with no
  // arithmetic in between.
  EXPECT_EQ(kept, lowest) << o.out;
  EXPECT_EQ(best, "cache") << o.out;
  EXPECT_NE(o.out.find("\"best_by\": \"acmr\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("best of six by ACMR for a 32-entry FIFO (cache, force)"),
            std::string::npos);
  EXPECT_NE(o.out.find("\"checked\": true"), std::string::npos);
}

// Without --best-by acmr, --method best stays the five methods.
TEST(BestByAcmr, OtherRankingsLeaveTheCacheStripsOut) {
  const std::string dir = TempFolder("best_by_joined");
  const Outcome o = RunOrvu({"run", BUNDLED_MESH, "--method", "best", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out.find("cache: "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("best of five by joined indices"), std::string::npos) << o.out;
}

TEST(BatchCache, TheWorkersGetTheMethodAndTheCacheSize) {
  const std::string dir = TempFolder("batch_cache");
  std::filesystem::create_directories(dir + "/in");
  WriteFile(dir + "/in/a.ply", ReadFile(BUNDLED_MESH));
  // The input is a folder and -d names the output folder, where the result keeps its file name.
  // The size must show up twice, in the summary text and in strips equal to the library's for 24
  // entries.
  const Outcome cache = RunOrvu({"run", dir + "/in", "-d", dir + "/out", "--method", "cache",
                                 "--cache-size", "24", "--check", "--json", "-", "--no-gui"},
                                dir);
  EXPECT_EQ(cache.exit_code, 0) << cache.out << cache.err;
  EXPECT_NE(cache.out.find("cache strips for a 24-entry FIFO"), std::string::npos) << cache.out;
  const meshio::Mesh input = meshio::ReadPly(ReadFile(BUNDLED_MESH), BUNDLED_MESH);
  const meshio::Mesh out = meshio::ReadPly(ReadFile(dir + "/out/a.ply"), "a.ply");
  EXPECT_EQ(StripsOf(out), LibraryStrips(input, 24));

  // A second output folder keeps this run apart from the files of the first.
  const Outcome best =
      RunOrvu({"run", dir + "/in", "-d", dir + "/best", "--method", "best", "--best-by", "acmr",
               "--cache-size", "8", "--json", "-", "--no-gui"},
              dir);
  EXPECT_EQ(best.exit_code, 0) << best.out << best.err;
  EXPECT_NE(best.out.find("best of six by ACMR for a 8-entry FIFO"), std::string::npos) << best.out;
}

}  // namespace
}  // namespace orvu_test
