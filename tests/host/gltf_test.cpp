// glTF through orvu: files of our own making (written by @gltf-transform/core) run and
// written back as .gltf and .glb, each output passed by the Khronos validator without
// errors or warnings and read back by @gltf-transform/core with the input's triangles and
// windings; other inputs written as glTF; the GPU index buffer figures and --best-by; and
// the files and options that orvu refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <meshoptimizer.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "orvu_process.h"

namespace orvu_test {
namespace {

namespace fs = std::filesystem;

// Runs a script of tests/gltf with node; the outcome's out holds both of its streams.
Outcome RunNode(const std::string& script, const std::vector<std::string>& args) {
  // The process id and this counter together give each call its own log, even when several test
  // processes share the folder at the same time.
  static int serial = 0;
  const std::string log = std::string(ORVU_TEST_TMP) + "/node" + std::to_string(::getpid()) + "_" +
                          std::to_string(serial++) + ".log";
  // GLTF_SCRIPTS has to be a string literal, because it is joined to its neighbours at compile
  // time.
  std::string command = "node '" GLTF_SCRIPTS "/" + script + "'";
  // The single quotes let an argument contain spaces, but it must not contain a single quote
  // itself.
  for (const std::string& a : args) command += " '" + a + "'";
  // The order of the redirections matters: 2>&1 comes after the log is opened and so sends the
  // error stream there as well.
  const int status = std::system((command + " > '" + log + "' 2>&1").c_str());
  Outcome o;
  // The exit status is meaningful only if the shell ended normally. The -1 for other endings
  // cannot equal a real exit code, so no test takes it for success.
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(log);
  return o;
}

std::string Figure(const std::string& out, const std::string& label) {
  // The newline in front ties the label to the start of a line, and the space behind it keeps
  // "strip" from matching "strips". A label on the very first line of the text is not found.
  const std::size_t at = out.find("\n" + label + " ");
  if (at == std::string::npos) return "";
  // Adding 1 skips the newline, and the label's length leads to the padding: for "triangles"
  // followed by spaces and 668, start lands on the first 6.
  const std::size_t start = out.find_first_not_of(' ', at + 1 + label.size());
  // If the last line has no newline, the length becomes huge and substr stops at the end of the
  // text.
  return out.substr(start, out.find('\n', start) - start);
}

// A folder holding a copy of the fixtures, so that outputs can lie beside them.
std::string FixtureFolder(const std::string& name) {
  const std::string dir = TempFolder(name);
  for (const char* f : {"scene.gltf", "scene.bin", "dot.png", "big.glb", "parts.gltf", "parts.bin",
                        "draco.glb", "draco.gltf", "draco.bin", "meshopt.glb", "meshopt.gltf",
                        "meshopt.bin", "meshopt_khr.gltf", "flat.glb"}) {
    fs::copy_file(std::string(GLTF_FIXTURES) + "/" + f, dir + "/" + f);
  }
  fs::create_directories(dir + "/elsewhere");
  return dir;
}

// The validator's report names no accessor, buffer view or buffer that nothing uses: the
// ones the strips replaced are left out. (Attributes that no material reads are the input's.)
void ExpectNothingUnused(const std::string& report) {
  for (const char* unused :
       {"UNUSED_OBJECT /accessors", "UNUSED_OBJECT /bufferViews", "UNUSED_OBJECT /buffers"})
    EXPECT_EQ(report.find(unused), std::string::npos) << report;
}

std::string DataUri(const std::string& bytes, const std::string& type = "application/octet-stream");

struct RoundTrip {
  const char* name;
  const char* input;   // a fixture
  const char* output;  // relative to the fixtures' folder
  // These are added after the fixed arguments of the run.
  std::vector<std::string> options;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class GltfRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(GltfRoundTrip, ValidatesAndKeepsEveryTriangleWithItsWinding) {
  const RoundTrip& c = GetParam();
  const std::string dir = FixtureFolder(std::string("gltf_") + c.name);
  const std::string input = dir + "/" + c.input, output = dir + "/" + c.output;
  std::vector<std::string> args{"run", input, "-o", output, "--check", "--no-gui"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Outcome run = RunOrvu(args, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("checked         yes"), std::string::npos) << run.out;
  const Outcome valid = RunNode("validate.cjs", {output});
  EXPECT_EQ(valid.exit_code, 0) << valid.out;
  EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;
  ExpectNothingUnused(valid.out);
  std::vector<std::string> compare{input, output};
  for (const std::string& o : c.options) {
    if (o == "--strip-colors") compare.push_back("--colors");
    if (o == "--allow-8bit-indices") compare.push_back("--8bit");
  }
  const Outcome same = RunNode("compare.cjs", compare);
  EXPECT_EQ(same.exit_code, 0) << same.out;
  EXPECT_NE(same.out.find("compare: the same " + Figure(run.out, "triangles") +
                          " triangles with their winding"),
            std::string::npos)
      << same.out << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GltfRoundTrip,
    testing::Values(
        RoundTrip{"gltf_beside", "scene.gltf", "strips.gltf", {}},
        RoundTrip{
            "gltf_to_glb_elsewhere", "scene.gltf", "elsewhere/strips.glb", {"--method", "best"}},
        RoundTrip{
            "gltf_colors_elsewhere", "scene.gltf", "elsewhere/colors.gltf", {"--strip-colors"}},
        RoundTrip{"glb_to_glb", "big.glb", "strips.glb", {"--method", "LNLS"}},
        RoundTrip{"glb_colors_to_gltf", "big.glb", "elsewhere/colors.gltf", {"--strip-colors"}},
        RoundTrip{"glb_best_by_restart",
                  "big.glb",
                  "restart.glb",
                  {"--method", "best", "--best-by", "restart"}},
        RoundTrip{"embedded_buffers_to_glb", "parts.gltf", "elsewhere/parts.glb", {}},
        RoundTrip{"embedded_buffers_to_gltf", "parts.gltf", "parts_strips.gltf", {}},
        RoundTrip{"gltf_8bit_indices", "scene.gltf", "small.glb", {"--allow-8bit-indices"}}),
    [](const testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

struct Compressed {
  const char* name;
  const char* input;      // a fixture, or an absolute path
  const char* reference;  // the fixture the second reader compares with (the same data)
  const char* output;
  const char* extension;  // what the input is compressed by
  std::size_t decoded;    // lines of the summary's "decompressed"
};

void PrintTo(const Compressed& c, std::ostream* os) { *os << c.name; }

constexpr const char* kDracoEngine = "/usr/share/assimp/models/glTF2/draco/2CylinderEngine.gltf";
constexpr const char* kEngineGlb =
    "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

class GltfCompressed : public testing::TestWithParam<Compressed> {};

// A compressed input is decoded, stripified and written uncompressed: validator-clean, the
// decoded triangles with their winding as a second reader decodes them, and no trace of the
// compression left (extension lists, fallback buffers, the compressed bytes' buffer).
TEST_P(GltfCompressed, DecodedStripifiedAndWrittenUncompressed) {
  const Compressed& c = GetParam();
  const std::string dir = FixtureFolder(std::string("gltf_") + c.name);
  const auto at = [&](const char* f) { return f[0] == '/' ? std::string(f) : dir + "/" + f; };
  const std::string input = at(c.input), output = dir + "/" + c.output;
  const Outcome run = RunOrvu({"run", input, "-o", output, "--check", "--no-gui"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("checked         yes"), std::string::npos) << run.out;
  std::size_t lines = 0;
  for (std::size_t at = run.out.find("\ndecompressed "); at != std::string::npos;
       at = run.out.find("\ndecompressed ", at + 1)) {
    EXPECT_NE(run.out.find(c.extension, at), std::string::npos) << run.out;
    ++lines;
  }
  EXPECT_EQ(lines, c.decoded) << run.out;
  const Outcome valid = RunNode("validate.cjs", {output});
  EXPECT_EQ(valid.exit_code, 0) << valid.out;
  EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;
  ExpectNothingUnused(valid.out);
  const Outcome same = RunNode("compare.cjs", {at(c.reference), output});
  EXPECT_EQ(same.exit_code, 0) << same.out;
  EXPECT_NE(same.out.find("compare: the same " + Figure(run.out, "triangles") +
                          " triangles with their winding"),
            std::string::npos)
      << same.out << run.out;
  std::string json = ReadFile(output);
  if (fs::path(output).extension() == ".glb") {
    std::uint32_t length = 0;
    std::memcpy(&length, json.data() + 12, 4);
    json = json.substr(20, length);
  }
  const nlohmann::json doc = nlohmann::json::parse(json);
  EXPECT_EQ(json.find("_compression"), std::string::npos) << json;
  for (const nlohmann::json& buffer : doc["buffers"]) {
    EXPECT_NE(buffer.value("uri", std::string()), "meshopt.bin") << json;
    EXPECT_NE(buffer.value("uri", std::string()), "../meshopt.bin") << json;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GltfCompressed,
    testing::Values(Compressed{"draco_glb", "draco.glb", "draco.glb", "strips.glb",
                               "KHR_draco_mesh_compression", 2},
                    Compressed{"draco_gltf_elsewhere", "draco.gltf", "draco.gltf",
                               "elsewhere/strips.gltf", "KHR_draco_mesh_compression", 2},
                    Compressed{"meshopt_glb_to_gltf", "meshopt.glb", "meshopt.glb", "strips.gltf",
                               "EXT_meshopt_compression", 8},
                    Compressed{"meshopt_gltf_to_glb", "meshopt.gltf", "meshopt.gltf",
                               "elsewhere/strips.glb", "EXT_meshopt_compression", 8},
                    Compressed{"khr_meshopt", "meshopt_khr.gltf", "meshopt.gltf", "strips.glb",
                               "KHR_meshopt_compression", 8},
                    // Debian's assimp-testmodels: a Draco file of the glTF sample models.
                    Compressed{"draco_engine", kDracoEngine, kDracoEngine, "engine.glb",
                               "KHR_draco_mesh_compression", 34}),
    [](const testing::TestParamInfo<Compressed>& i) { return std::string(i.param.name); });

// The JSON of a .gltf or .glb file.
nlohmann::json GltfJson(const std::string& path) {
  std::string json = ReadFile(path);
  if (fs::path(path).extension() == ".glb") {
    std::uint32_t length = 0;
    std::memcpy(&length, json.data() + 12, 4);
    json = json.substr(20, length);
  }
  return nlohmann::json::parse(json);
}

struct MeshoptOutput {
  const char* name;
  const char* input;        // a fixture, or an absolute path
  const char* extension;    // of the outputs
  bool lists_kept = false;  // with a list kept whose indices compress in TRIANGLES mode
};

void PrintTo(const MeshoptOutput& c, std::ostream* os) { *os << c.name; }

class GltfMeshoptOutput : public testing::TestWithParam<MeshoptOutput> {};

// --compress meshopt: validator-clean, its views compressed as EXT_meshopt_compression
// defines them (a fallback buffer without bytes, strides and alignment as each mode needs),
// and decoded by a second reader and by orvu's own to the triangles, with their winding, of
// the same run written uncompressed.
TEST_P(GltfMeshoptOutput, DecodesToTheUncompressedOutputsTriangles) {
  const MeshoptOutput& c = GetParam();
  const std::string dir = FixtureFolder(std::string("gltf_meshopt_out_") + c.name);
  const std::string input = c.input[0] == '/' ? c.input : dir + "/" + c.input;
  const std::string plain = dir + "/plain" + c.extension,
                    packed = dir + "/elsewhere/packed" + c.extension;
  const Outcome run = RunOrvu({"run", input, "-o", plain, "--no-gui"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Outcome compressed =
      RunOrvu({"run", input, "-o", packed, "--compress", "meshopt", "--no-gui"}, dir);
  ASSERT_EQ(compressed.exit_code, 0) << compressed.err;
  const Outcome valid = RunNode("validate.cjs", {packed});
  EXPECT_EQ(valid.exit_code, 0) << valid.out;
  EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;

  const nlohmann::json doc = GltfJson(packed);
  const std::string name = "EXT_meshopt_compression";
  for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
    EXPECT_EQ(std::count(doc[list].begin(), doc[list].end(), name), 1) << doc[list];
  }
  std::vector<bool> fallback;
  for (const nlohmann::json& buffer : doc["buffers"]) {
    const bool is =
        buffer.contains("extensions") && buffer["extensions"][name].value("fallback", false);
    if (is) {
      EXPECT_FALSE(buffer.contains("uri")) << buffer;
    }
    fallback.push_back(is);
  }
  std::size_t indices = 0, attributes = 0, triangles_mode = 0;
  for (const nlohmann::json& view : doc["bufferViews"]) {
    if (!view.contains("extensions")) {
      EXPECT_FALSE(fallback.at(view["buffer"].get<std::size_t>())) << view;
      continue;
    }
    const nlohmann::json& e = view["extensions"][name];
    EXPECT_TRUE(fallback.at(view["buffer"].get<std::size_t>())) << view;
    EXPECT_FALSE(fallback.at(e["buffer"].get<std::size_t>())) << view;
    EXPECT_EQ(e["byteOffset"].get<std::size_t>() % 4, 0u) << view;
    const std::size_t stride = e["byteStride"].get<std::size_t>();
    EXPECT_EQ(e["count"].get<std::size_t>() * stride, view["byteLength"].get<std::size_t>())
        << view;
    EXPECT_EQ(view.value("byteStride", stride), stride) << view;
    if (e["mode"] == "INDICES" || e["mode"] == "TRIANGLES") {
      ++indices;
      EXPECT_TRUE(stride == 2 || stride == 4) << view;
      EXPECT_FALSE(view.contains("byteStride")) << view;
      if (e["mode"] == "TRIANGLES") {
        ++triangles_mode;
        EXPECT_EQ(e["count"].get<std::size_t>() % 3, 0u) << view;
      }
    } else {
      ++attributes;
      EXPECT_EQ(e["mode"], "ATTRIBUTES") << view;
      EXPECT_TRUE(stride % 4 == 0 && stride <= 256) << view;
    }
  }
  EXPECT_GT(indices, 0u) << doc;
  EXPECT_GT(attributes, 0u) << doc;
  EXPECT_EQ(triangles_mode > 0, c.lists_kept) << doc;

  const std::string triangles = Figure(run.out, "triangles");
  const Outcome second = RunNode("compare.cjs", {plain, packed, "--meshopt"});
  EXPECT_EQ(second.exit_code, 0) << second.out;
  EXPECT_NE(second.out.find("compare: the same " + triangles + " triangles with their winding"),
            std::string::npos)
      << second.out << run.out;
  const std::string again = dir + "/again.glb";
  const Outcome own = RunOrvu({"run", packed, "-o", again, "--check", "--no-gui"}, dir);
  ASSERT_EQ(own.exit_code, 0) << own.err;
  EXPECT_NE(own.out.find("checked         yes"), std::string::npos) << own.out;
  EXPECT_EQ(Figure(own.out, "triangles"), triangles) << own.out;
  const Outcome back = RunNode("compare.cjs", {plain, again});
  EXPECT_EQ(back.exit_code, 0) << back.out;
  EXPECT_NE(back.out.find("compare: the same " + triangles + " triangles with their winding"),
            std::string::npos)
      << back.out;
}

INSTANTIATE_TEST_SUITE_P(Files, GltfMeshoptOutput,
                         testing::Values(MeshoptOutput{"torus_knot", BUNDLED_MESH, ".glb"},
                                         MeshoptOutput{"scene_gltf", "scene.gltf", ".gltf"},
                                         MeshoptOutput{"big_glb", "big.glb", ".glb"},
                                         MeshoptOutput{"parts_to_glb", "parts.gltf", ".glb"},
                                         MeshoptOutput{"meshopt_input", "meshopt.glb", ".glb"},
                                         // A faceted list kept beside a smooth one stripified.
                                         MeshoptOutput{"flat_glb", "flat.glb", ".glb", true},
                                         MeshoptOutput{"draco_engine", kDracoEngine, ".gltf"}),
                         [](const testing::TestParamInfo<MeshoptOutput>& i) {
                           return std::string(i.param.name);
                         });

// Two primitives in one .gltf: 20 triangles that share no vertex, whose strips (one per
// triangle, joined) take more indices than the list, and a 6 x 6 grid, where strips pay.
struct SoupAndGridData {
  std::string positions, soup, grid;  // float VEC3 and 16-bit indices, as bytes
};

SoupAndGridData SoupAndGridBytes() {
  std::vector<float> positions;
  std::vector<std::uint16_t> soup, grid;
  for (int t = 0; t < 20; ++t) {
    const float x = static_cast<float>(t);
    for (const float p : {x, 0.f, 0.f, x + 1, 0.f, 0.f, x, 1.f, 0.f}) positions.push_back(p);
    for (int k = 0; k < 3; ++k) soup.push_back(static_cast<std::uint16_t>(3 * t + k));
  }
  const int base = 60;
  for (int j = 0; j <= 6; ++j) {
    for (int i = 0; i <= 6; ++i) {
      for (const float p : {static_cast<float>(i), static_cast<float>(j), 2.f})
        positions.push_back(p);
    }
  }
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 6; ++i) {
      const int a = base + j * 7 + i, b = a + 1, c = a + 7, d = c + 1;
      for (const int v : {a, b, d, a, d, c}) grid.push_back(static_cast<std::uint16_t>(v));
    }
  }
  return {std::string(reinterpret_cast<const char*>(positions.data()), positions.size() * 4),
          std::string(reinterpret_cast<const char*>(soup.data()), soup.size() * 2),
          std::string(reinterpret_cast<const char*>(grid.data()), grid.size() * 2)};
}

std::string SoupAndGrid() {
  const SoupAndGridData d = SoupAndGridBytes();
  const std::string bytes = d.positions + d.soup + d.grid;
  const std::size_t soup_at = d.positions.size(), grid_at = soup_at + d.soup.size();
  const std::size_t soup_count = d.soup.size() / 2, grid_count = d.grid.size() / 2;
  const nlohmann::json doc = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", bytes.size()}, {"uri", DataUri(bytes)}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteLength", soup_at}, {"target", 34962}},
        {{"buffer", 0},
         {"byteOffset", soup_at},
         {"byteLength", grid_at - soup_at},
         {"target", 34963}},
        {{"buffer", 0},
         {"byteOffset", grid_at},
         {"byteLength", bytes.size() - grid_at},
         {"target", 34963}}}},
      {"accessors",
       {{{"bufferView", 0},
         {"componentType", 5126},
         {"count", d.positions.size() / 12},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {20, 6, 2}}},
        {{"bufferView", 1}, {"componentType", 5123}, {"count", soup_count}, {"type", "SCALAR"}},
        {{"bufferView", 2}, {"componentType", 5123}, {"count", grid_count}, {"type", "SCALAR"}}}},
      {"meshes",
       {{{"primitives",
          {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}},
           {{"attributes", {{"POSITION", 0}}}, {"indices", 2}}}}}}},
      {"nodes", {{{"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0}};
  return doc.dump();
}

// A primitive whose strips would take no fewer bytes than its own indices is kept as it was,
// and the summary and the JSON say so with both counts; --always-strips writes strips all
// the same.
TEST(Gltf, StripsOnlyWhereTheyPay) {
  const std::string dir = TempFolder("gltf_pay");
  WriteFile(dir + "/in.gltf", SoupAndGrid());
  for (const bool always : {false, true}) {
    const std::string out = dir + (always ? "/always.glb" : "/paid.glb");
    std::vector<std::string> args{"run",      dir + "/in.gltf", "-o",           out,
                                  "--no-gui", "--json",         dir + "/s.json"};
    if (always) args.push_back("--always-strips");
    const Outcome o = RunOrvu(args, dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    // The joined count the summary gives for the soup's strips, two bytes each: on the line
    // of the strips written, or beside the list kept.
    const std::string said =
        always ? "mesh 0, primitive 0: 20 triangles, 20 strips, "
               : "mesh 0, primitive 0: 20 triangles, kept as a list of 60 indices (20 strips "
                 "would take ";
    const std::size_t at = o.out.find(said);
    ASSERT_NE(at, std::string::npos) << o.out;
    const int strip_indices = std::stoi(o.out.substr(at + said.size()));
    EXPECT_GE(strip_indices, 60);
    const std::string kept = "mesh 0, primitive 0: kept as it was: strips would take " +
                             std::to_string(strip_indices) + " indices (" +
                             std::to_string(2 * strip_indices) +
                             " bytes) where it takes 60 indices (120 bytes)";
    const nlohmann::json summary = nlohmann::json::parse(ReadFile(dir + "/s.json"));
    const std::string notes = summary.at("notes").dump();
    EXPECT_EQ(o.out.find(kept) != std::string::npos, !always) << o.out;
    EXPECT_EQ(notes.find(kept) != std::string::npos, !always) << notes;
    const std::string glb = ReadFile(out);
    std::uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    const nlohmann::json doc = nlohmann::json::parse(glb.substr(20, length));
    const nlohmann::json& primitives = doc["meshes"][0]["primitives"];
    EXPECT_EQ(primitives[0].value("mode", 4), always ? 5 : 4) << doc.dump();
    EXPECT_EQ(doc["accessors"][primitives[0]["indices"].get<std::size_t>()]["count"],
              always ? strip_indices : 60);
    EXPECT_EQ(primitives[1].value("mode", 4), 5) << doc.dump();
    const Outcome valid = RunNode("validate.cjs", {out});
    EXPECT_EQ(valid.exit_code, 0) << valid.out;
    ExpectNothingUnused(valid.out);
    std::vector<std::string> compare{dir + "/in.gltf", out};
    if (always) compare.push_back("--all-strips");
    const Outcome same = RunNode("compare.cjs", compare);
    EXPECT_EQ(same.exit_code, 0) << same.out;
  }
}

// The indices a .glb's triangle primitives hold: strips where they pay, lists kept.
std::int64_t GlbIndexCount(const std::string& glb) {
  std::uint32_t length = 0;
  std::memcpy(&length, glb.data() + 12, 4);
  const nlohmann::json doc = nlohmann::json::parse(glb.substr(20, length));
  std::int64_t count = 0;
  for (const nlohmann::json& p : doc["meshes"][0]["primitives"])
    count += doc["accessors"][p["indices"].get<std::size_t>()]["count"].get<std::int64_t>();
  return count;
}

// Where strips lose and the lists stay, the summary, the JSON and the batch table give the
// indices the output holds, not the strips' own, and each primitive's line and part what was
// written for it beside what its strips would take; a PLY output holds the strips.
TEST(Gltf, WrittenIndicesAreWhatTheOutputHolds) {
  const std::string dir = TempFolder("gltf_written");
  fs::create_directories(dir + "/in");
  WriteFile(dir + "/in/soup.gltf", SoupAndGrid());
  const Outcome alone = RunOrvu({"run", dir + "/in/soup.gltf", "-o", dir + "/alone.glb", "--no-gui",
                                 "--json", dir + "/alone.json"},
                                dir);
  ASSERT_EQ(alone.exit_code, 0) << alone.err;
  const nlohmann::json summary = nlohmann::json::parse(ReadFile(dir + "/alone.json"));
  const std::int64_t written = GlbIndexCount(ReadFile(dir + "/alone.glb"));
  EXPECT_EQ(summary.at("written_indices").get<std::int64_t>(), written);
  const std::int64_t triangles = summary.at("triangles").get<std::int64_t>();
  char line[128];
  std::snprintf(line, sizeof line,
                "glTF: %lld indices (%.3f per triangle), 1 primitive kept as it was",
                static_cast<long long>(written),
                static_cast<double>(written) / static_cast<double>(triangles));
  EXPECT_NE(alone.out.find(line), std::string::npos) << alone.out;
  // Each primitive's line and part: the soup kept as its list, with what its strips would
  // take; the grid with the strips written.
  const nlohmann::json& parts = summary.at("parts");
  ASSERT_EQ(parts.size(), 2u) << parts;
  const nlohmann::json &soup = parts[0], &grid = parts[1];
  EXPECT_EQ(soup.at("kept_as"), "TRIANGLES") << soup;
  EXPECT_EQ(soup.at("written_indices").get<std::int64_t>(), 60) << soup;
  EXPECT_GT(soup.at("joined_indices").get<std::int64_t>(), 60) << soup;
  EXPECT_FALSE(grid.contains("kept_as")) << grid;
  EXPECT_FALSE(grid.contains("written_indices")) << grid;
  EXPECT_EQ(60 + grid.at("joined_indices").get<std::int64_t>(), written) << parts;
  const std::string kept_line =
      "mesh 0, primitive 0: 20 triangles, kept as a list of 60 indices (20 strips would take " +
      soup.at("joined_indices").dump() + " joined indices)\n";
  EXPECT_NE(alone.out.find(kept_line), std::string::npos) << alone.out;
  const std::string strip_line = "mesh 0, primitive 1: 72 triangles, " + grid.at("strips").dump() +
                                 " strips, " + grid.at("joined_indices").dump() +
                                 " joined indices\n";
  EXPECT_NE(alone.out.find(strip_line), std::string::npos) << alone.out;

  const Outcome batch = RunOrvu({"run", dir + "/in", "-d", dir + "/batch", "--to", "glb", "--json",
                                 dir + "/batch.json", "--no-gui"},
                                dir);
  ASSERT_EQ(batch.exit_code, 0) << batch.err << batch.out;
  const nlohmann::json file =
      nlohmann::json::parse(ReadFile(dir + "/batch.json")).at("files").at(0);
  EXPECT_EQ(file.at("summary").at("written_indices").get<std::int64_t>(),
            GlbIndexCount(ReadFile(dir + "/batch/soup.glb")));
  EXPECT_EQ(file.at("summary").at("parts"), parts);
  std::snprintf(line, sizeof line, " %.3f ",
                static_cast<double>(written) / static_cast<double>(triangles));
  EXPECT_NE(batch.out.find(line), std::string::npos) << batch.out;
  EXPECT_NE(summary.at("indices_per_triangle").get<double>(),
            static_cast<double>(written) / static_cast<double>(triangles));

  const Outcome ply = RunOrvu({"run", dir + "/in/soup.gltf", "-o", dir + "/out.ply", "--no-gui",
                               "--json", dir + "/ply.json"},
                              dir);
  ASSERT_EQ(ply.exit_code, 0) << ply.err;
  // A strip without indices, whose strips would need its vertices welded, stays the strip
  // of its vertices in order, and its line says so.
  const Outcome strip =
      RunOrvu({"run",
               "/usr/share/assimp/models/glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/"
               "Mesh_PrimitiveMode_04.gltf",
               "-o", dir + "/strip.glb", "--no-gui", "--json", dir + "/strip.json"},
              dir);
  ASSERT_EQ(strip.exit_code, 0) << strip.err;
  const nlohmann::json strip_part =
      nlohmann::json::parse(ReadFile(dir + "/strip.json")).at("parts").at(0);
  EXPECT_EQ(strip_part.at("kept_as"), "TRIANGLE_STRIP") << strip_part;
  EXPECT_EQ(strip_part.at("written_indices"), 4) << strip_part;
  EXPECT_NE(strip.out.find("mesh 0, primitive 0: 2 triangles, kept as a strip of 4 vertices in "
                           "order (1 strip would take 4 joined indices)\n"),
            std::string::npos)
      << strip.out;

  const nlohmann::json ply_summary = nlohmann::json::parse(ReadFile(dir + "/ply.json"));
  EXPECT_FALSE(ply_summary.contains("written_indices"));
  for (const nlohmann::json& part : ply_summary.at("parts")) {
    EXPECT_FALSE(part.contains("kept_as")) << part;
  }
  EXPECT_EQ(ply.out.find("written "), std::string::npos) << ply.out;
}

// The BIN chunk of a .glb.
std::string GlbBin(const std::string& glb) {
  std::uint32_t json = 0, bin = 0;
  std::memcpy(&json, glb.data() + 12, 4);
  std::memcpy(&bin, glb.data() + 20 + json, 4);
  return glb.substr(28 + json, bin);
}

// Under --compress meshopt a primitive kept as its triangle list has its indices in
// TRIANGLES mode, the extension's mode for lists, and strips theirs in INDICES mode; each
// compressed view starts with the header byte of its mode's bitstream (the index codecs'
// version 1, which the extension defines), and meshoptimizer's reference decoder reads
// them back to the triangles of the uncompressed output.
TEST(Gltf, MeshoptWritesKeptListsInTrianglesMode) {
  const std::string dir = TempFolder("gltf_meshopt_lists");
  WriteFile(dir + "/in.gltf", SoupAndGrid());
  for (const bool always : {false, true}) {
    const std::string plain = dir + "/plain.glb", packed = dir + "/packed.glb";
    std::vector<std::string> args{"run", dir + "/in.gltf", "--no-gui"};
    if (always) args.push_back("--always-strips");
    std::vector<std::string> plain_args = args, packed_args = args;
    plain_args.insert(plain_args.end(), {"-o", plain});
    packed_args.insert(packed_args.end(), {"-o", packed, "--compress", "meshopt"});
    const Outcome run = RunOrvu(plain_args, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(RunOrvu(packed_args, dir).exit_code, 0);
    const std::string glb = ReadFile(packed), bin = GlbBin(glb);
    const nlohmann::json doc = GltfJson(packed);
    const nlohmann::json& primitives = doc["meshes"][0]["primitives"];
    std::vector<std::string> modes;
    for (const nlohmann::json& p : primitives) {
      const nlohmann::json& view =
          doc["bufferViews"]
             [doc["accessors"][p["indices"].get<std::size_t>()]["bufferView"].get<std::size_t>()];
      modes.push_back(view["extensions"]["EXT_meshopt_compression"]["mode"]);
    }
    EXPECT_EQ(modes, (std::vector<std::string>{always ? "INDICES" : "TRIANGLES", "INDICES"}))
        << doc.dump();
    EXPECT_EQ(primitives[0].value("mode", 4), always ? 5 : 4) << doc.dump();
    for (const nlohmann::json& view : doc["bufferViews"]) {
      if (!view.contains("extensions")) continue;
      const nlohmann::json& e = view["extensions"]["EXT_meshopt_compression"];
      const std::size_t at = e["byteOffset"].get<std::size_t>();
      ASSERT_LT(at, bin.size()) << view;
      const int header = static_cast<unsigned char>(bin[at]);
      EXPECT_EQ(header, e["mode"] == "TRIANGLES" ? 0xe1
                        : e["mode"] == "INDICES" ? 0xd1
                                                 : 0xa0)
          << view;
    }
    const Outcome valid = RunNode("validate.cjs", {packed});
    // (The validator, which reads no compressed view, sees buffer 0 named by none.)
    EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;
    const Outcome same = RunNode("compare.cjs", {plain, packed, "--meshopt"});
    EXPECT_EQ(same.exit_code, 0) << same.out;
    EXPECT_NE(same.out.find("compare: the same 92 triangles with their winding"), std::string::npos)
        << same.out;
    const Outcome again =
        RunOrvu({"run", packed, "-o", dir + "/again.glb", "--check", "--no-gui"}, dir);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(Figure(again.out, "triangles"), "92") << again.out;
  }
  // A list whose view its writer padded past the last triangle (1845 indices in 3692 bytes)
  // is compressed in TRIANGLES mode over its whole triangles, the view cut to them.
  const std::string plain = dir + "/engine.glb", packed = dir + "/engine_packed.glb";
  ASSERT_EQ(RunOrvu({"run", kEngineGlb, "-o", plain, "--no-gui"}, dir).exit_code, 0);
  ASSERT_EQ(RunOrvu({"run", kEngineGlb, "-o", packed, "--compress", "meshopt", "--no-gui"}, dir)
                .exit_code,
            0);
  const nlohmann::json doc = GltfJson(packed);
  std::size_t lists = 0;
  for (const nlohmann::json& mesh : doc["meshes"]) {
    for (const nlohmann::json& p : mesh["primitives"]) {
      if (p.value("mode", 4) != 4) continue;
      ++lists;
      const nlohmann::json& a = doc["accessors"][p["indices"].get<std::size_t>()];
      const nlohmann::json& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
      const nlohmann::json& e = view["extensions"]["EXT_meshopt_compression"];
      EXPECT_EQ(e["mode"], "TRIANGLES") << view;
      EXPECT_EQ(e["count"], a["count"]) << view;
      EXPECT_EQ(view["byteLength"].get<std::size_t>(), 2 * a["count"].get<std::size_t>()) << view;
    }
  }
  EXPECT_EQ(lists, 1u) << doc.dump();
  const Outcome valid = RunNode("validate.cjs", {packed});
  EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;
  const Outcome same = RunNode("compare.cjs", {plain, packed, "--meshopt"});
  EXPECT_EQ(same.exit_code, 0) << same.out;
}

// The bytes of the accessor that primitive p of mesh 0 has for its indices, in a .glb.
std::string GlbIndexBytes(const std::string& glb, std::size_t p, std::size_t size) {
  std::uint32_t length = 0;
  std::memcpy(&length, glb.data() + 12, 4);
  const nlohmann::json doc = nlohmann::json::parse(glb.substr(20, length));
  const nlohmann::json& a =
      doc["accessors"][doc["meshes"][0]["primitives"][p]["indices"].get<std::size_t>()];
  const nlohmann::json& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
  return GlbBin(glb).substr(
      view.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0}),
      a["count"].get<std::size_t>() * size);
}

// One view holds a grid's indices, then a soup's, then four 8-bit indices of lines that
// reach a byte past the view's end (a fault of the file, which lines kept as they are
// never read). The grid's accessor goes with its strips; the view cannot be cut, so the
// soup's list, kept, keeps its offset and its bytes.
TEST(Gltf, AListKeptKeepsItsBytesInAViewThatCannotBeCut) {
  const std::string dir = TempFolder("gltf_uncut_view");
  nlohmann::json doc = nlohmann::json::parse(SoupAndGrid());
  const SoupAndGridData d = SoupAndGridBytes();
  const std::string &soup = d.soup, &grid = d.grid;
  const std::string bytes = d.positions + grid + soup + std::string("\0\1\1\2", 4);
  const std::size_t soup_at = d.positions.size();
  const std::size_t view_length = grid.size() + soup.size() + 3;
  doc["buffers"][0] = {{"byteLength", bytes.size()}, {"uri", DataUri(bytes)}};
  doc["bufferViews"] = {
      doc["bufferViews"][0],
      {{"buffer", 0}, {"byteOffset", soup_at}, {"byteLength", view_length}, {"target", 34963}}};
  doc["accessors"][1] = {{"bufferView", 1},
                         {"byteOffset", grid.size()},
                         {"componentType", 5123},
                         {"count", soup.size() / 2},
                         {"type", "SCALAR"}};
  doc["accessors"][2] = {
      {"bufferView", 1}, {"componentType", 5123}, {"count", grid.size() / 2}, {"type", "SCALAR"}};
  doc["accessors"].push_back({{"bufferView", 1},
                              {"byteOffset", grid.size() + soup.size()},
                              {"componentType", 5121},
                              {"count", 4},
                              {"type", "SCALAR"}});
  doc["meshes"][0]["primitives"].push_back(
      {{"attributes", {{"POSITION", 0}}}, {"indices", 3}, {"mode", 1}});
  WriteFile(dir + "/in.gltf", doc.dump());
  const Outcome o = RunOrvu({"run", dir + "/in.gltf", "-o", dir + "/out.glb", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  ASSERT_NE(o.out.find("mesh 0, primitive 0: 20 triangles, kept as a list of 60 indices"),
            std::string::npos)
      << o.out;
  const std::string glb = ReadFile(dir + "/out.glb");
  EXPECT_EQ(GlbIndexBytes(glb, 0, 2), soup);
  // (Its fourth byte lies outside the view: what the output holds there is no one's.)
  EXPECT_EQ(GlbIndexBytes(glb, 2, 1).substr(0, 3), std::string("\0\1\1", 3));
}

// orvu's own output, run again, comes out the same size within 1 %: the strips it replaces
// leave nothing behind, and it gets the same triangles with their winding.
TEST(Gltf, OwnOutputRunAgainKeepsItsSize) {
  const std::string dir = FixtureFolder("gltf_again");
  for (const char* name : {"big.glb", "scene.gltf", "draco.glb"}) {
    const std::string ext = fs::path(name).extension().string();
    const std::string once = dir + "/once_" + name, twice = dir + "/twice_" + name;
    ASSERT_EQ(RunOrvu({"run", dir + "/" + name, "-o", once, "--no-gui"}, dir).exit_code, 0);
    const Outcome again = RunOrvu({"run", once, "-o", twice, "--no-gui"}, dir);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    const double a = static_cast<double>(fs::file_size(once)),
                 b = static_cast<double>(fs::file_size(twice));
    EXPECT_LE(std::abs(b - a), 0.01 * a) << name << ": " << a << " bytes became " << b;
    const Outcome valid = RunNode("validate.cjs", {twice});
    EXPECT_EQ(valid.exit_code, 0) << valid.out;
    ExpectNothingUnused(valid.out);
    const Outcome same = RunNode("compare.cjs", {once, twice});
    EXPECT_EQ(same.exit_code, 0) << same.out;
  }
}

// A .gltf written to another folder writes its own NAME.bin with every buffer and the image
// files it needs beside itself: moved away from the input on its own, it is still whole.
TEST(Gltf, GltfWritesItsOwnBinAndImages) {
  const std::string dir = FixtureFolder("gltf_own_bin");
  for (const char* input : {"scene.gltf", "parts.gltf", "big.glb", "draco.gltf"}) {
    const std::string out = dir + "/elsewhere/" + fs::path(input).stem().string() + "_out.gltf";
    const Outcome o = RunOrvu({"run", dir + "/" + input, "-o", out, "--no-gui"}, dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const std::string json = ReadFile(out);
    EXPECT_EQ(json.find("../"), std::string::npos) << json;
    EXPECT_EQ(json.find("data:"), std::string::npos) << json;
    const std::string bin = fs::path(input).stem().string() + "_out.bin";
    EXPECT_NE(json.find("\"uri\": \"" + bin + "\""), std::string::npos) << json;
    EXPECT_NE(o.out.find(bin), std::string::npos) << o.out;
  }
  EXPECT_TRUE(Exists(dir + "/elsewhere/dot.png"));
  const std::string moved = TempFolder("gltf_own_bin_moved");
  for (const auto& f : fs::directory_iterator(dir + "/elsewhere"))
    fs::copy_file(f.path(), moved + "/" + f.path().filename().string());
  for (const char* input : {"scene.gltf", "parts.gltf", "big.glb", "draco.gltf"}) {
    const std::string out = moved + "/" + fs::path(input).stem().string() + "_out.gltf";
    const Outcome valid = RunNode("validate.cjs", {out});
    EXPECT_EQ(valid.exit_code, 0) << valid.out;
    ExpectNothingUnused(valid.out);
    const Outcome same = RunNode("compare.cjs", {dir + "/" + input, out});
    EXPECT_EQ(same.exit_code, 0) << same.out;
  }
  // An image file that is not there does not stop the geometry: it stays named, with a note.
  fs::remove(dir + "/dot.png");
  for (const char* out : {"/elsewhere/no_image.gltf", "/elsewhere/no_image.glb"}) {
    const Outcome o = RunOrvu({"run", dir + "/scene.gltf", "-o", dir + out, "--no-gui"}, dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_NE(o.out.find("note            image dot.png cannot be read, so the output names it "
                         "as the input does"),
              std::string::npos)
        << o.out;
    EXPECT_NE(ReadFile(dir + out).find("\"uri\":"), std::string::npos);
  }
}

// A .glb holds every buffer in its BIN chunk, the embedded ones and the files, and every
// image (a file or a data URI) in a view with its media type: it names no file and no
// data URI.
TEST(Gltf, GlbHoldsEveryBufferAndImage) {
  const std::string dir = FixtureFolder("gltf_gathered");
  const Outcome o =
      RunOrvu({"run", dir + "/parts.gltf", "-o", dir + "/elsewhere/parts.glb", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string glb = ReadFile(dir + "/elsewhere/parts.glb");
  EXPECT_EQ(glb.find("data:"), std::string::npos);
  EXPECT_EQ(glb.find("\"uri\""), std::string::npos);
  const Outcome valid = RunNode("validate.cjs", {dir + "/elsewhere/parts.glb"});
  EXPECT_EQ(valid.exit_code, 0) << valid.out;
  // The scene's image is a file, and again a data URI in a copy of the scene.
  std::string scene = ReadFile(dir + "/scene.gltf");
  WriteFile(
      dir + "/inline.gltf",
      std::string(scene).replace(scene.find("\"dot.png\""), 9,
                                 "\"" + DataUri(ReadFile(dir + "/dot.png"), "image/png") + "\""));
  for (const char* input : {"scene.gltf", "inline.gltf"}) {
    const std::string out = dir + "/elsewhere/" + input + ".glb";
    ASSERT_EQ(RunOrvu({"run", dir + "/" + input, "-o", out, "--no-gui"}, dir).exit_code, 0);
    const std::string bytes = ReadFile(out);
    EXPECT_EQ(bytes.find("\"uri\""), std::string::npos) << input;
    EXPECT_NE(bytes.find("\"mimeType\":\"image/png\""), std::string::npos) << input;
    const Outcome checked = RunNode("validate.cjs", {out});
    EXPECT_EQ(checked.exit_code, 0) << checked.out;
    EXPECT_EQ(checked.out.find("URI_GLB"), std::string::npos) << checked.out;
    const Outcome same = RunNode("compare.cjs", {dir + "/scene.gltf", out});
    EXPECT_EQ(same.exit_code, 0) << same.out;
  }
}

std::string DataUri(const std::string& bytes, const std::string& type) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:" + type + ";base64,";
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

struct ViewExtension {
  const char* name;
  bool gathered;  // whether the .glb is to hold every buffer in its BIN chunk
};

void PrintTo(const ViewExtension& c, std::ostream* os) { *os << c.name; }

class GltfViewExtension : public testing::TestWithParam<ViewExtension> {};

// A view compressed by meshopt, whose extension names a buffer of its own, is decoded and
// written as a plain view of the .glb's BIN chunk, beside the other buffers' bytes, with the
// buffers that only the compressed data used left out; a view extension orvu does not know
// might name a buffer where orvu cannot see it, so then every buffer stays where it was.
TEST_P(GltfViewExtension, NamesTheSameBytesInTheGlb) {
  const ViewExtension& c = GetParam();
  const std::string dir = TempFolder(std::string("gltf_view_") + c.name);
  std::string positions(36, '\0');
  const float one = 1;
  std::memcpy(&positions[12], &one, 4);
  std::memcpy(&positions[28], &one, 4);
  const float second[9] = {0, 0, 1, 2, 0, 1, 0, 2, 1};
  std::string decoded(36, '\0');
  std::memcpy(decoded.data(), second, 36);
  std::string packed(meshopt_encodeVertexBufferBound(3, 12), '\0');
  packed.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(packed.data()),
                                           packed.size(), second, 3, 12));
  packed = "AB" + packed;
  const std::string fallback(36, '\0');
  nlohmann::json extension = {{"buffer", 2}, {"byteOffset", 2},  {"byteLength", packed.size() - 2},
                              {"count", 3},  {"byteStride", 12}, {"mode", "ATTRIBUTES"}};
  nlohmann::json doc = {
      {"asset", {{"version", "2.0"}}},
      {"extensionsUsed", {c.name}},
      {"buffers",
       {{{"byteLength", 36}, {"uri", DataUri(positions)}},
        {{"byteLength", 36}, {"uri", DataUri(fallback)}},
        {{"byteLength", packed.size()}, {"uri", DataUri(packed)}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteLength", 36}},
        {{"buffer", 1}, {"byteLength", 36}, {"extensions", {{c.name, extension}}}}}},
      {"accessors",
       {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
        {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}}},
      {"meshes",
       {{{"primitives",
          {{{"attributes", {{"POSITION", 0}}}}, {{"attributes", {{"POSITION", 1}}}}}}}}},
      {"nodes", {{{"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0}};
  WriteFile(dir + "/in.gltf", doc.dump());
  const Outcome o = RunOrvu(
      {"run", dir + "/in.gltf", "-o", dir + "/out.glb", "--no-gui", "--always-strips"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string glb = ReadFile(dir + "/out.glb");
  ASSERT_GT(glb.size(), 28u);
  std::uint32_t json_length = 0;
  std::memcpy(&json_length, &glb[12], 4);
  const nlohmann::json out = nlohmann::json::parse(glb.substr(20, json_length));
  const std::string bin = glb.substr(20 + json_length + 8);
  const nlohmann::json& view = out.at("bufferViews").at(1);
  if (!c.gathered) {
    EXPECT_EQ(out.at("buffers").size(), 3u) << out.dump();
    EXPECT_EQ(view, doc["bufferViews"][1]);
    return;
  }
  ASSERT_EQ(out.at("buffers").size(), 1u) << out.dump();
  EXPECT_EQ(glb.find("data:"), std::string::npos);
  EXPECT_EQ(glb.find(c.name), std::string::npos);
  // Both primitives were welded and got new positions: the old ones, compressed or not,
  // are used by nothing and left out, with their bytes, so that only the new views remain.
  EXPECT_EQ(out.at("bufferViews").size(), 4u) << out.dump();
  EXPECT_EQ(out.at("accessors").size(), 4u) << out.dump();
  const std::string* expected[] = {&positions, &decoded};
  for (std::size_t p = 0; p < 2; ++p) {
    const std::size_t a = out["meshes"][0]["primitives"][p]["attributes"]["POSITION"];
    const nlohmann::json& v =
        out.at("bufferViews").at(out["accessors"][a].at("bufferView").get<std::size_t>());
    ASSERT_EQ(v.at("buffer"), 0);
    EXPECT_EQ(bin.substr(v.value("byteOffset", std::size_t{0}), 36), *expected[p]) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Extensions, GltfViewExtension,
                         testing::Values(ViewExtension{"EXT_meshopt_compression", true},
                                         ViewExtension{"KHR_meshopt_compression", true},
                                         ViewExtension{"EXT_unknown_view_data", false}),
                         [](const testing::TestParamInfo<ViewExtension>& i) {
                           return std::string(i.param.name);
                         });

// The validator's error and warning codes for a file, each with where it points.
std::vector<std::string> Faults(const std::string& file) {
  const Outcome valid = RunNode("validate.cjs", {file});
  std::vector<std::string> faults;
  std::size_t at = 0;
  while ((at = valid.out.find(file + ": ", at)) != std::string::npos) {
    at += file.size() + 2;
    const std::string line = valid.out.substr(at, valid.out.find('\n', at) - at);
    if (line.rfind("error ", 0) == 0 || line.rfind("warning ", 0) == 0)
      faults.push_back(line.substr(0, line.find(": ")));
  }
  return faults;
}

struct HandMade {
  const char* file;  // in tests/data/gltf
  const char* output;
  bool colors;
  bool drawn;  // whether its triangles have an area, which a second reader can compare
};

void PrintTo(const HandMade& c, std::ostream* os) { *os << c.file << " to " << c.output; }

class GltfWithoutData : public testing::TestWithParam<HandMade> {};

// Files whose accessors have no buffer view (zeros by glTF, or zeros with sparse values, an
// index accessor among them), with no bufferViews or no buffers at all: their primitives get new
// attribute data (welded, or strip colours), which the writer adds to arrays the file may not have.
// Each is written with nothing the validator did not find in the input, its zero accessors still
// without data, and (where its triangles have an area) reads back with the same triangles and
// windings.
TEST_P(GltfWithoutData, WritesWhatGltfAllows) {
  const HandMade& c = GetParam();
  const std::string dir = TempFolder(std::string("gltf_no_data_") + c.file + "_" + c.output +
                                     (c.colors ? "_colors" : ""));
  const std::string input = std::string(GLTF_HAND_MADE) + "/" + c.file;
  const std::string output = dir + "/" + c.output;
  // Strips everywhere, so that every primitive gets the data written anew.
  std::vector<std::string> args{
      "run", input, "-o", output, "--check", "--no-gui", "--always-strips"};
  if (c.colors) args.push_back("--strip-colors");
  const Outcome run = RunOrvu(args, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Faults(output), Faults(input));
  // A strip of one welded vertex holds no triangle that a reader keeps.
  if (c.drawn) {
    const Outcome back = RunOrvu({"run", output, "--no-gui"}, dir);
    ASSERT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(Figure(back.out, "triangles"), Figure(run.out, "triangles"));
    std::vector<std::string> compare{input, output, "--all-strips"};
    if (c.colors) compare.push_back("--colors");
    const Outcome same = RunNode("compare.cjs", compare);
    EXPECT_EQ(same.exit_code, 0) << same.out;
  }
  const std::string bytes = ReadFile(output);
  std::string json = bytes;
  if (bytes.rfind("glTF", 0) == 0) {
    std::uint32_t length = 0;
    std::memcpy(&length, &bytes[12], 4);
    json = bytes.substr(20, length);
  }
  const nlohmann::json doc = nlohmann::json::parse(json);
  const nlohmann::json& attributes = doc.at("meshes").at(0).at("primitives").at(0).at("attributes");
  for (const char* zero : {"NORMAL", "JOINTS_0", "WEIGHTS_0"}) {
    if (!attributes.contains(zero)) continue;
    EXPECT_FALSE(
        doc.at("accessors").at(attributes.at(zero).get<std::size_t>()).contains("bufferView"))
        << zero << " became data: " << json;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GltfWithoutData,
    testing::Values(HandMade{"no_buffer_views.gltf", "out.gltf", false, false},
                    HandMade{"no_buffer_views.gltf", "out.glb", true, false},
                    HandMade{"no_buffers.gltf", "out.gltf", false, false},
                    HandMade{"no_buffers.gltf", "out.glb", true, false},
                    HandMade{"sparse_only.gltf", "out.gltf", true, true},
                    HandMade{"sparse_only.gltf", "out.glb", false, true},
                    HandMade{"unbacked_beside_backed.gltf", "out.gltf", false, true},
                    HandMade{"unbacked_beside_backed.gltf", "out.glb", true, true},
                    HandMade{"sparse_indices.gltf", "out.glb", false, true},
                    HandMade{"sparse_indices.glb", "out.gltf", true, true}),
    [](const testing::TestParamInfo<HandMade>& i) {
      std::string name =
          std::string(i.param.file) + "_" + i.param.output + (i.param.colors ? "_colors" : "");
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// --strip-colors over a COLOR_0 of the file's own says so, once however many outputs.
TEST(Gltf, StripColorsOverColorsSaysSo) {
  const std::string dir = TempFolder("gltf_colors_replaced");
  const std::string input = dir + "/in.gltf";
  nlohmann::json doc =
      nlohmann::json::parse(ReadFile(std::string(GLTF_HAND_MADE) + "/unbacked_beside_backed.gltf"));
  doc["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] =
      doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"];
  WriteFile(input, doc.dump());
  const Outcome o = RunOrvu({"run", input, "-o", dir + "/a.glb", "-o", dir + "/b.gltf",
                             "--strip-colors", "--no-gui", "--json", dir + "/s.json"},
                            dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string note = "mesh 0, primitive 0: its COLOR_0 is replaced by the strips' colours";
  const std::size_t at = o.out.find("note            " + note);
  ASSERT_NE(at, std::string::npos) << o.out;
  EXPECT_EQ(o.out.find(note, o.out.find(note) + 1), std::string::npos) << o.out;
  const nlohmann::json summary = nlohmann::json::parse(ReadFile(dir + "/s.json"));
  EXPECT_EQ(std::count(summary.at("notes").begin(), summary.at("notes").end(), note), 1)
      << summary.dump();
  const Outcome plain =
      RunOrvu({"run", std::string(GLTF_HAND_MADE) + "/unbacked_beside_backed.gltf", "-o",
               dir + "/c.glb", "--strip-colors", "--no-gui"},
              dir);
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("COLOR_0 is replaced"), std::string::npos) << plain.out;
}

// A glTF file lists each primitive, keeps the lines primitive, and names its index type.
TEST(Gltf, SummaryListsEachPrimitive) {
  // scene.gltf has three triangle primitives and one of lines in the same mesh, so a single run
  // shows both kinds of entry.
  const std::string dir = FixtureFolder("gltf_summary");
  const Outcome o =
      RunOrvu({"run", dir + "/scene.gltf", "--no-gui", "--json", dir + "/s.json"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("primitive       mesh 0 \"Parts\", primitive 0: 60 triangles,"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("primitive       mesh 0 \"Parts\", primitive 1: 576 triangles,"),
            std::string::npos);
  EXPECT_NE(o.out.find("primitive       mesh 0 \"Parts\", primitive 2: 32 triangles,"),
            std::string::npos);
  EXPECT_NE(o.out.find("kept as it was  mesh 0 \"Parts\", primitive 3: mode 1 is not triangles"),
            std::string::npos);
  // 60 + 576 + 32 = 668: the total covers the triangle primitives and leaves out the lines.
  EXPECT_EQ(Figure(o.out, "triangles"), "668");
  const std::string json = ReadFile(dir + "/s.json");
  // The mesh name is quoted within a JSON string, so the file itself holds a backslash before each
  // of its quotes.
  EXPECT_NE(json.find("\"label\": \"mesh 0 \\\"Parts\\\", primitive 2\", \"triangles\": 32"),
            std::string::npos)
      << json;
  EXPECT_NE(
      json.find("\"skipped\": [\"mesh 0 \\\"Parts\\\", primitive 3: mode 1 is not triangles\"]"),
      std::string::npos);
}

// Other inputs become a new glTF file: one node, one primitive of one joined strip, whose
// index count is the summary's joined count, and which orvu reads back whole.
TEST(Gltf, OtherInputsWrittenAsGlb) {
  const std::string dir = TempFolder("gltf_from_ply");
  // Both rounds write the same s.json; each reads it after its own run, so the figures belong to
  // that round.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--strip-colors"}}) {
    const std::string out = dir + (extra.empty() ? "/knot.glb" : "/colors.glb");
    std::vector<std::string> args{"run",      BUNDLED_MESH, "-o",           out,
                                  "--no-gui", "--json",     dir + "/s.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Outcome o = RunOrvu(args, dir);
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const Outcome valid = RunNode("validate.cjs", {out});
    EXPECT_EQ(valid.exit_code, 0) << valid.out;
    // The .glb is now an input, and --check covers the strips made anew from the triangles that
    // its joined strip unfolds to.
    const Outcome back = RunOrvu({"run", out, "--check", "--no-gui"}, dir);
    ASSERT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(Figure(back.out, "triangles"), "20000");
    EXPECT_NE(back.out.find("(glb, normals)"), std::string::npos) << back.out;
    const std::string joined = Figure(o.out, "index buffer");
    const std::string json = ReadFile(dir + "/s.json");
    // The key with its quotes, colon and space is 18 characters long, so the number starts 18 past
    // the match, and stol stops at the first character that is not a digit.
    const std::size_t at = json.find("\"joined_indices\": ");
    ASSERT_NE(at, std::string::npos);
    // Searching backwards from position 0 can match only there, which makes this a test for a
    // prefix.
    EXPECT_EQ(joined.rfind("joined " + std::to_string(std::stol(json.substr(at + 18))) + " (", 0),
              0u)
        << joined;
  }
}

// glTF wants unit normals: a normal without direction leaves them out, with a note.
TEST(Gltf, NormalsWithoutDirectionAreLeftOutWithANote) {
  const std::string dir = TempFolder("gltf_zero_normal");
  // The third vertex has the normal 0 0 0, which no scaling can bring to length 1. The first one's
  // length of 2 would be no obstacle, as it still has a direction. One such vertex is enough to
  // drop the normals of all four.
  WriteFile(dir + "/quad.ply",
            "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty "
            "float z\n"
            "property float nx\nproperty float ny\nproperty float nz\nelement face 2\n"
            "property list uchar int vertex_indices\nend_header\n"
            "0 0 0 0 0 2\n1 0 0 0 0 1\n1 1 0 0 0 0\n0 1 0 0 0 1\n3 0 1 2\n3 0 2 3\n");
  const Outcome o = RunOrvu({"run", dir + "/quad.ply", "-o", dir + "/quad.glb", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("note            normals left out of " + dir + "/quad.glb"),
            std::string::npos)
      << o.out;
  const Outcome valid = RunNode("validate.cjs", {dir + "/quad.glb"});
  EXPECT_EQ(valid.exit_code, 0) << valid.out;
  const Outcome back = RunOrvu({"run", dir + "/quad.glb", "--check", "--no-gui"}, dir);
  ASSERT_EQ(back.exit_code, 0) << back.err;
  // The bracket directly after glb shows that no normals came back; with them the text would be
  // "(glb, normals)".
  EXPECT_NE(back.out.find("(glb)"), std::string::npos) << back.out;
}

// The two index buffer forms from the strips' lengths: restart adds one index between
// strips, joining at least two.
TEST(IndexBuffer, JoinedAndRestartCountsInSummaryAndJson) {
  const std::string dir = TempFolder("index_buffer");
  const Outcome o = RunOrvu({"run", BUNDLED_MESH, "--no-gui", "--method", "LS", "--index-buffer",
                             "restart", "--json", dir + "/s.json"},
                            dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string json = ReadFile(dir + "/s.json");
  auto number = [&](const std::string& key) {
    // The 4 stands for the two quotes, the colon and the space around the key. The opening quote
    // keeps "strips" from matching inside a longer key.
    return std::stol(json.substr(json.find("\"" + key + "\": ") + key.size() + 4));
  };
  const long strips = number("strips"), separate = number("strip_indices");
  // With n strips there are n - 1 gaps. Two strips of 6 and 5 indices need 11 + 1 = 12 with
  // restart.
  EXPECT_EQ(number("restart_indices"), separate + strips - 1);
  EXPECT_GE(number("joined_indices"), separate + 2 * (strips - 1));
  // Joining repeats the last index of one strip and the first of the next. A third index is needed
  // when the next strip would otherwise begin at an odd position and turn its winding. The same
  // two strips thus take 13 or 14.
  EXPECT_LE(number("joined_indices"), separate + 3 * (strips - 1));
  EXPECT_NE(json.find("\"index_buffer\": \"restart\""), std::string::npos);
  EXPECT_EQ(Figure(o.out, "index buffer")
                .rfind("restart " + std::to_string(number("restart_indices")) + " (", 0),
            0u)
      << o.out;
}

struct BestBy {
  const char* form;
  const char* count;  // the figure of each method's line that ranks
};

class BestByForms : public testing::TestWithParam<BestBy> {};

// --method best keeps the method with the smallest count of the chosen form, joined by
// default.
TEST_P(BestByForms, KeepsTheSmallestCount) {
  const std::string dir = TempFolder(std::string("best_by_") + GetParam().form);
  std::vector<std::string> args{"run", BUNDLED_MESH, "--method", "best", "--no-gui"};
  // The default case runs without the option, so it tests which form orvu picks by itself.
  if (std::string(GetParam().form) != "default")
    args.insert(args.end(), {"--best-by", GetParam().form});
  const Outcome o = RunOrvu(args, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // Both start at -1, a count that no method can have. If no line is marked as best, kept stays
  // there and the comparison fails.
  long smallest = -1, kept = -1;
  for (const char* m : {"RN", "LNRN", "LS", "LNLN", "LNLS"}) {
    const std::size_t line = o.out.find(std::string(m) + ": ");
    ASSERT_NE(line, std::string::npos) << m;
    const std::size_t end = o.out.find('\n', line);
    // The figure is found backwards from the end of the method's line: first the word that names
    // the form, then the last comma before it. In ", 120 joined" the number begins two characters
    // after that comma.
    std::size_t at = o.out.rfind(std::string(" ") + GetParam().count, end);
    at = o.out.rfind(", ", at) + 2;
    const long count = std::stol(o.out.substr(at));
    if (smallest < 0 || count < smallest) smallest = count;
    // The kept method's line begins with "  best ". The test holds only if the nearest such mark
    // before the name stands right after the nearest newline, so a mark on an earlier line does
    // not count.
    if (o.out.rfind("  best ", line) == o.out.rfind('\n', line) + 1) kept = count;
  }
  // Comparing counts rather than names lets any of several methods with an equal smallest count be
  // kept.
  EXPECT_EQ(kept, smallest) << o.out;
}

// The separate form ranks by the figure called "indices", the only case here whose form and label
// differ beyond the default.
INSTANTIATE_TEST_SUITE_P(Forms, BestByForms,
                         testing::Values(BestBy{"default", "joined"}, BestBy{"joined", "joined"},
                                         BestBy{"restart", "restart"},
                                         BestBy{"separate", "indices"}),
                         [](const testing::TestParamInfo<BestBy>& i) {
                           return std::string(i.param.form);
                         });

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // As in DataUri, the byte must be unsigned before the shift. The 39 bytes of a whole
    // OneTriangle buffer give 52 digits with no padding.
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// One triangle: three float positions and three 8-bit indices, in one embedded buffer.
std::string OneTriangle(const std::string& index_bytes, const std::string& uri = "") {
  // The positions fill bytes 0 to 35 as (0 0 0), (1 0 0) and (0 1 0), matching the min and max
  // given in the JSON.
  std::string data(36, '\0');
  const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::memcpy(data.data(), p, 36);
  // The second view covers exactly 3 bytes from offset 36, so index_bytes must hold three indices
  // of one byte each.
  data += index_bytes;
  // Without a uri the data is embedded. With one, the JSON names that instead and the data serves
  // only for its length.
  const std::string u = uri.empty() ? "data:application/octet-stream;base64," + Base64(data) : uri;
  return R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
         R"({"bufferView":1,"componentType":5121,"count":3,"type":"SCALAR"}],)"
         R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":3}],)"
         R"("buffers":[{"byteLength":)" +
         std::to_string(data.size()) + R"(,"uri":")" + u + R"("}]})";
}

// A .glb of json, with a BIN chunk of bin when there is one.
std::string Glb(std::string json, const std::string* bin) {
  json.append((4 - json.size() % 4) % 4, ' ');
  auto word = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string body = word(static_cast<std::uint32_t>(json.size())) + "JSON" + json;
  if (bin) body += word(static_cast<std::uint32_t>(bin->size())) + std::string("BIN\0", 4) + *bin;
  return "glTF" + word(2) + word(static_cast<std::uint32_t>(12 + body.size())) + body;
}

// One triangle whose positions lie in buffer 1 of a .glb, after buffer 0 of first bytes.
std::string GlbOfTwoBuffers(int first, bool bin_chunk) {
  const std::string json =
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
      R"("bufferViews":[{"buffer":1,"byteLength":36}],)"
      R"("buffers":[{"byteLength":)" +
      std::to_string(first) + R"(},{"byteLength":1024}]})";
  const std::string bin(36, '\0');
  return Glb(json, bin_chunk ? &bin : nullptr);
}

// OneTriangle with the URI of its buffer empty.
std::string EmptyUri() {
  std::string file = OneTriangle(std::string("\0\1\2", 3), "EMPTY");
  return file.replace(file.find("EMPTY"), 5, "");
}

// One triangle whose positions lie compressed in buffer 0 as EXT_meshopt_compression's
// view of a fallback buffer: bytes in the mode given.
std::string MeshoptTriangle(const std::string& bytes, const std::string& mode,
                            std::size_t stride = 12) {
  return R"({"asset":{"version":"2.0"},"extensionsUsed":["EXT_meshopt_compression"],)"
         R"("extensionsRequired":["EXT_meshopt_compression"],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
         R"("bufferViews":[{"buffer":1,"byteLength":36,"extensions":{"EXT_meshopt_compression":)"
         R"({"buffer":0,"byteLength":)" +
         std::to_string(bytes.size()) + R"(,"byteStride":)" + std::to_string(stride) +
         R"(,"count":3,"mode":")" + mode + R"("}}}],"buffers":[{"byteLength":)" +
         std::to_string(bytes.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
         Base64(bytes) +
         R"("},{"byteLength":36,"extensions":{"EXT_meshopt_compression":{"fallback":true}}}]})";
}

// One triangle of KHR_draco_mesh_compression whose Draco data are the bytes given.
std::string DracoTriangle(const std::string& bytes) {
  return R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],)"
         R"("extensionsRequired":["KHR_draco_mesh_compression"],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"extensions":)"
         R"({"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}}}]}],)"
         R"("accessors":[{"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
         R"({"componentType":5123,"count":3,"type":"SCALAR"}],)"
         R"("bufferViews":[{"buffer":0,"byteLength":)" +
         std::to_string(bytes.size()) + R"(}],"buffers":[{"byteLength":)" +
         std::to_string(bytes.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
         Base64(bytes) + R"("}]})";
}

// text with the first from in it made to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct BadGltf {
  const char* name;
  std::string file;  // written as bad.gltf, or bad.glb when it starts with glTF
  const char* message;
};

void PrintTo(const BadGltf& c, std::ostream* os) { *os << c.name; }

class RefusesGltf : public testing::TestWithParam<BadGltf> {};

TEST_P(RefusesGltf, NamesTheFileAndWritesNothing) {
  const BadGltf& c = GetParam();
  const std::string dir = TempFolder(std::string("bad_gltf_") + c.name);
  const std::string path = dir + (c.file.rfind("glTF", 0) == 0 ? "/bad.glb" : "/bad.gltf");
  WriteFile(path, c.file);
  const Outcome o = RunOrvu({"run", path, "-o", dir + "/out.glb", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.err.find("orvu: " + path + ": " + c.message), std::string::npos) << o.err;
  // What the libraries say is for their own developers, not for a user of orvu.
  for (const char* raw : {"[json.exception", "vector::", "tinygltf", "URI  "})
    EXPECT_EQ(o.err.find(raw), std::string::npos) << o.err;
  EXPECT_FALSE(Exists(dir + "/out.glb"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusesGltf,
    testing::Values(
        BadGltf{"index_past_the_vertices", OneTriangle(std::string("\0\1\7", 3)),
                "mesh 0, primitive 0: accessor 1: index 7 is not one of the 3 vertices"},
        BadGltf{"absolute_buffer_uri", OneTriangle(std::string("\0\1\2", 3), "/etc/hostname"),
                "the buffer URI /etc/hostname is not a relative path"},
        BadGltf{"missing_buffer_file", OneTriangle(std::string("\0\1\2", 3), "absent.bin"),
                "the buffer file"},
        BadGltf{"truncated_glb", std::string("glTF\2\0\0\0\100\0\0\0", 12) + std::string(8, '\0'),
                "the header's length does not match the file"},
        BadGltf{"not_json", "{\"asset\": ", "its JSON is not valid: parse error"},
        BadGltf{"json_too_short", "{}", "it is too short to be glTF JSON"},
        BadGltf{"glb_buffer_of_no_bytes", GlbOfTwoBuffers(0, true),
                "buffer 0 has a byteLength of 0, and glTF wants at least one byte"},
        BadGltf{"glb_buffer_of_no_bytes_without_bin_chunk", GlbOfTwoBuffers(0, false),
                "buffer 0 has a byteLength of 0, and glTF wants at least one byte"},
        BadGltf{"glb_without_bin_chunk", GlbOfTwoBuffers(36, false),
                "a buffer without a URI, but the .glb has no BIN chunk to hold its bytes"},
        BadGltf{"empty_buffer_uri", EmptyUri(), "a buffer has an empty URI or none"},
        BadGltf{"meshopt_bytes_that_do_not_decode",
                MeshoptTriangle(std::string(16, '\xff'), "ATTRIBUTES"),
                "buffer view 0's EXT_meshopt_compression: a buffer view compressed by meshopt does "
                "not decode"},
        BadGltf{"meshopt_unknown_mode", MeshoptTriangle(std::string(16, '\0'), "STRIPS"),
                "buffer view 0's EXT_meshopt_compression has no mode that orvu knows"},
        BadGltf{"meshopt_stride_unfit", MeshoptTriangle(std::string(16, '\0'), "ATTRIBUTES", 6),
                "buffer view 0's EXT_meshopt_compression: a compressed vertex stream's stride must "
                "be a multiple of 4 up to 256"},
        BadGltf{"meshopt_past_its_buffer",
                MeshoptTriangle(std::string(16, '\0'), "ATTRIBUTES")
                    .replace(MeshoptTriangle(std::string(16, '\0'), "ATTRIBUTES")
                                 .find("\"byteLength\":16"),
                             15, "\"byteLength\":99"),
                "buffer view 0's EXT_meshopt_compression reaches past the end of buffer 0"},
        BadGltf{"draco_bytes_that_do_not_decode", DracoTriangle("DRACO\2\2\1\1\0\0\0\0\0"),
                "mesh 0, primitive 0: its Draco data does not decode"},
        // Found by the fuzzer: the reader looked for the bytes past the file's buffers.
        BadGltf{"draco_view_of_a_buffer_not_there",
                Replaced(DracoTriangle("DRACO\2\2\1\1\0\0\0\0\0"), R"("bufferViews":[{"buffer":0)",
                         R"("bufferViews":[{"buffer":5)"),
                "a compressed part names buffer 5, but the file has 1 buffer"},
        BadGltf{"meshopt_data_in_a_buffer_not_there",
                Replaced(MeshoptTriangle(std::string(16, '\0'), "ATTRIBUTES"), R"({"buffer":0,)",
                         R"({"buffer":7,)"),
                "a compressed part names buffer 7, but the file has 2 buffers"}),
    [](const testing::TestParamInfo<BadGltf>& i) { return std::string(i.param.name); });

// A file of one mesh whose one primitive, of mode, draws count positions along x.
std::string UntriangledMesh(int mode, int count) {
  std::string data;
  for (int i = 0; i < count; ++i) {
    const float p[3] = {static_cast<float>(i), 0, 0};
    data.append(reinterpret_cast<const char*>(p), sizeof p);
  }
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":)" +
         std::to_string(mode) +
         R"(}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(count) + R"(,"type":"VEC3","min":[0,0,0],"max":[)" +
         std::to_string(count - 1) + R"(,0,0]}],"bufferViews":[{"buffer":0,"byteLength":)" +
         std::to_string(data.size()) + R"(,"target":34962}],"buffers":[{"byteLength":)" +
         std::to_string(data.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
         Base64(data) + R"("}]})";
}

struct Untriangled {
  const char* name;
  std::string file;
};

void PrintTo(const Untriangled& c, std::ostream* os) { *os << c.name; }

class GltfWithoutTriangles : public testing::TestWithParam<Untriangled> {};

// The figures of a run that had nothing to stripify: zeros, none missing or NaN.
void ExpectZeroFigures(const nlohmann::json& summary) {
  for (const char* k : {"triangles", "strips", "strip_indices", "joined_indices"})
    EXPECT_EQ(summary.at(k), 0) << k;
  for (const char* k : {"indices_per_triangle", "mean_strip"}) EXPECT_EQ(summary.at(k), 0.0) << k;
  EXPECT_EQ(summary.at("vertex_cache").at("strips").at("fifo16").at("acmr"), 0.0);
  EXPECT_EQ(summary.at("checked"), true);
}

TEST_P(GltfWithoutTriangles, IsWrittenThroughWithANote) {
  const Untriangled& c = GetParam();
  const std::string dir = TempFolder(std::string("gltf_untriangled_") + c.name);
  const std::string input = dir + "/in/" + c.name + ".gltf";
  fs::create_directories(dir + "/in");
  WriteFile(input, c.file);
  const char* note =
      "nothing to stripify: the file has no primitive of triangles, so it is "
      "written through as it was";
  for (const char* ext : {".glb", ".gltf"}) {
    const std::string output = dir + "/out" + ext, json = dir + "/out" + ext + ".json";
    const Outcome run =
        RunOrvu({"run", input, "-o", output, "--check", "--json", json, "--no-gui"}, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("note            " + std::string(note)), std::string::npos) << run.out;
    const nlohmann::json summary = nlohmann::json::parse(ReadFile(json));
    ExpectZeroFigures(summary);
    EXPECT_EQ(summary.at("notes"), nlohmann::json::array({note}));
    const Outcome valid = RunNode("validate.cjs", {output});
    EXPECT_EQ(valid.exit_code, 0) << valid.out;
    EXPECT_NE(valid.out.find(": 0 errors, 0 warnings"), std::string::npos) << valid.out;
    EXPECT_NE(valid.out.find("0 infos"), std::string::npos) << valid.out;
  }
  // Its scene as it was: only its buffers move to out.bin.
  const nlohmann::json in = nlohmann::json::parse(c.file),
                       out = nlohmann::json::parse(ReadFile(dir + "/out.gltf"));
  for (const char* k : {"scenes", "nodes", "meshes", "accessors", "cameras"})
    EXPECT_EQ(out.value(k, nlohmann::json()), in.value(k, nlohmann::json())) << k;

  const Outcome batch = RunOrvu({"run", dir + "/in", "-d", dir + "/batch", "--to", "glb", "--check",
                                 "--json", dir + "/batch.json", "--no-gui"},
                                dir);
  ASSERT_EQ(batch.exit_code, 0) << batch.err << batch.out;
  EXPECT_NE(batch.out.find("1 files, 1 ok, 0 failed, 0 triangles"), std::string::npos) << batch.out;
  const nlohmann::json report = nlohmann::json::parse(ReadFile(dir + "/batch.json"));
  const nlohmann::json& file = report.at("files").at(0);
  EXPECT_EQ(file.at("status"), "ok");
  ExpectZeroFigures(file.at("summary"));
  const Outcome valid = RunNode("validate.cjs", {dir + "/batch/" + c.name + ".glb"});
  EXPECT_NE(valid.out.find(": 0 errors, 0 warnings, 0 infos"), std::string::npos) << valid.out;

  // PLY and OBJ hold only triangles: such a file would come out of them empty.
  const Outcome ply = RunOrvu({"run", input, "-o", dir + "/out.ply", "--no-gui"}, dir);
  EXPECT_EQ(ply.exit_code, 1);
  EXPECT_NE(ply.err.find("orvu: " + input +
                         ": no mesh primitive of triangles to read, so a ply output would hold "
                         "nothing"),
            std::string::npos)
      << ply.err;
  EXPECT_FALSE(Exists(dir + "/out.ply"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GltfWithoutTriangles,
    testing::Values(
        Untriangled{"points", UntriangledMesh(0, 3)}, Untriangled{"lines", UntriangledMesh(1, 4)},
        Untriangled{
            "camera_only",
            R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"camera":0}],)"
            R"("cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}]})"}),
    [](const testing::TestParamInfo<Untriangled>& i) { return std::string(i.param.name); });

struct BadOptions {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class RefusesGltfOptions : public testing::TestWithParam<BadOptions> {};

TEST_P(RefusesGltfOptions, AsWrongUsage) {
  const std::string dir = TempFolder(std::string("gltf_usage_") + GetParam().name);
  // The mesh is a good one, so a refusal can come only from the options added after it.
  std::vector<std::string> args{"run", BUNDLED_MESH, "--no-gui"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const Outcome o = RunOrvu(args, dir);
  // Wrong usage ends with 2, while a file that cannot be read ends with 1, as in RefusesGltf;
  // scripts can tell the two apart.
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusesGltfOptions,
    testing::Values(
        BadOptions{"restart_in_gltf",
                   {"--index-buffer", "restart", "-o", "x.glb"},
                   "glTF allows no restart"},
        BadOptions{
            "colors_without_gltf", {"--strip-colors", "-o", "x.ply"}, "--strip-colors needs"},
        BadOptions{"8bit_without_gltf",
                   {"--allow-8bit-indices", "-o", "x.obj"},
                   "--allow-8bit-indices needs a .gltf or .glb output"},
        BadOptions{"always_strips_without_gltf",
                   {"--always-strips", "-o", "x.ply"},
                   "--always-strips needs a .gltf or .glb output"},
        BadOptions{"compress_without_gltf",
                   {"--compress", "meshopt", "-o", "x.ply"},
                   "--compress needs a .gltf or .glb output"},
        BadOptions{
            "compress_unknown", {"--compress", "draco", "-o", "x.glb"}, "--compress wants meshopt"},
        BadOptions{
            "unknown_form", {"--index-buffer", "fan"}, "--index-buffer wants joined or restart"},
        BadOptions{"unknown_ranking", {"--best-by", "fewest"}, "--best-by wants joined, restart"},
        BadOptions{
            "stdout_needs_to", {"-o", "-", "--to", "usd"}, "--to wants ply or obj or gltf or glb"}),
    [](const testing::TestParamInfo<BadOptions>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orvu_test
