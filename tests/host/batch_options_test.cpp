// Every option of a run reaches the workers of a batch: each option runs on the same file
// once alone and once through -d, and the two give the same summary and the same output.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "orvu_process.h"

namespace orvu_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* format;    // of the output
  bool striped = false;  // the input has strips of its own (the bundled mesh has none)
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// A summary without what differs between runs: times, and the paths written.
json Comparable(json summary) {
  summary.erase("time_ms");
  summary.erase("written");
  for (json& m : summary["methods"]) m.erase("module_ms");
  return summary;
}

class BatchOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(BatchOptions, ABatchRunsEachFileAsARunOfItsOwn) {
  const OptionCase& c = GetParam();
  const std::string dir = TempFolder(std::string("batch_option_") + c.name);
  const std::string input = dir + "/in/mesh.ply";
  fs::create_directories(dir + "/in");
  if (c.striped) {
    ASSERT_EQ(RunOrvu({"run", BUNDLED_MESH, "--method", "LS", "-o", input, "-q", "--no-gui"}, dir)
                  .exit_code,
              0);
  } else {
    fs::copy_file(BUNDLED_MESH, input);
  }
  const std::string single_out = dir + "/single/mesh." + c.format;

  std::vector<std::string> single = {"run", input, "-o", single_out, "--json", "-", "-q"};
  single.insert(single.end(), c.args.begin(), c.args.end());
  const Outcome alone = RunOrvu(single, dir);
  ASSERT_EQ(alone.exit_code, 0) << alone.err;

  std::vector<std::string> batch = {"run",    dir + "/in", "-d", dir + "/batch", "--to", c.format,
                                    "--json", "-",         "-q"};
  batch.insert(batch.end(), c.args.begin(), c.args.end());
  const Outcome many = RunOrvu(batch, dir);
  ASSERT_EQ(many.exit_code, 0) << many.err;
  const json files = json::parse(many.out)["files"];
  ASSERT_EQ(files.size(), 1u) << many.out;
  EXPECT_EQ(Comparable(files[0]["summary"]), Comparable(json::parse(alone.out)));
  // The module colours each strip at random: the outputs are compared by their headers and
  // by what orvu reads back from them.
  const std::string batch_out = dir + "/batch/mesh." + c.format;
  const std::string a = ReadFile(batch_out), b = ReadFile(single_out);
  if (std::string(c.format) == "ply") {
    EXPECT_EQ(a.substr(0, a.find("end_header")), b.substr(0, b.find("end_header")));
  }
  EXPECT_EQ(a.find("COLOR_0") == std::string::npos, b.find("COLOR_0") == std::string::npos);
  auto reread = [&](const std::string& path) {
    const Outcome o = RunOrvu({"run", path, "--keep-strips", "--json", "-", "-q", "--no-gui"}, dir);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    json summary = Comparable(json::parse(o.out));
    summary.erase("input");
    return summary;
  };
  EXPECT_EQ(reread(batch_out), reread(single_out));
}

const std::string kDrops = FAULTY_DIR "/libfaulty_kDropsTriangle.so";

INSTANTIATE_TEST_SUITE_P(
    EveryRunOption, BatchOptions,
    testing::Values(
        OptionCase{"defaults", {"--no-gui"}, "ply"},
        OptionCase{"method", {"--method", "LNLS", "--no-gui"}, "ply"},
        OptionCase{"cache", {"--method", "cache", "--cache-size", "24", "--check"}, "ply"},
        OptionCase{"cache_striped", {"--method", "cache"}, "glb", true},
        OptionCase{
            "best_by_acmr", {"--method", "best", "--best-by", "acmr", "--cache-size", "8"}, "obj"},
        OptionCase{"best_by_separate", {"--method", "best", "--best-by", "separate"}, "ply"},
        OptionCase{"best_by_restart", {"--method=best", "--index-buffer=restart"}, "ply"},
        OptionCase{"force", {"--force", "--method", "LS"}, "obj"},
        OptionCase{"keep_strips", {"--keep-strips", "--method", "RN"}, "ply", true},
        OptionCase{"force_striped", {"--force", "--method", "RN"}, "ply", true},
        OptionCase{"check", {"--check"}, "ply"},
        OptionCase{"check_strict", {"--check=strict"}, "ply"},
        OptionCase{"compare", {"--compare"}, "ply"}, OptionCase{"ascii", {"--ascii"}, "ply"},
        OptionCase{"obj", {}, "obj"}, OptionCase{"gltf", {}, "gltf"},
        OptionCase{"strip_colors", {"--strip-colors"}, "glb"},
        OptionCase{"allow_8bit_indices", {"--allow-8bit-indices"}, "gltf"},
        OptionCase{"module", {"--module", kDrops}, "ply"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvu_test
