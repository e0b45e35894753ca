// orvu as the host: the bundled mesh, the methods and settings, the loader's refusals, the
// command line, and what it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/methods.h"
#include "orvu_process.h"
#include "tests/support/x_session.h"

namespace orvu_test {
namespace {

// Only the start of the summary's line, padding included: what follows "yes" is not compared, so
// searches for it hold for any wording after that.
const std::string kChecked = "checked         yes";

// Takes one value out of the text summary: the rest of the line that starts with label, without
// the padding. For "\ntriangles       20000\n" and "triangles" it gives "20000". The newline in
// front ties the label to the start of a line, so the very first line of the output is never
// found; the space behind it stops a label from matching a longer word. A missing label gives "",
// on which std::stol throws.
std::string Figure(const std::string& out, const std::string& label) {
  const std::size_t at = out.find("\n" + label + " ");
  if (at == std::string::npos) return "";
  const std::size_t start = out.find_first_not_of(' ', at + 1 + label.size());
  // On a last line without a newline, find gives npos and substr runs to the end of the text.
  return out.substr(start, out.find('\n', start) - start);
}

// The new folder serves as XDG_CONFIG_HOME and holds no setup block, which is why the summary has
// to name the module's default. The counts pin the bundled mesh, on which the figures of the
// module cases further down rest too.
TEST(BundledMesh, RunsWithTheDefaultModuleAndChecks) {
  const std::string dir = TempFolder("bundled");
  const Outcome o = RunOrvu({"run", BUNDLED_MESH, "--check", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(Figure(o.out, "triangles"), "20000");
  EXPECT_EQ(Figure(o.out, "vertices"), "10000");
  EXPECT_NE(o.out.find("module          Lintavor, module default (no kept setup)"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find(kChecked), std::string::npos);
  EXPECT_EQ(o.err, "");
}

class Methods : public testing::TestWithParam<const char*> {};

// The comma in front of the method's name matters: ", LS, force" is not found in ", LNLS, force",
// so a run with the wrong method fails. With no kept block, naming a method leaves force on; with
// a block that keeps strips, that setting stays, as the settings test shows.
TEST_P(Methods, EachMethodGivesStripsThatCheck) {
  const std::string dir = TempFolder(std::string("method_") + GetParam());
  const Outcome o =
      RunOrvu({"run", BUNDLED_MESH, "--method", GetParam(), "--check", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find(kChecked), std::string::npos);
  EXPECT_NE(o.out.find(std::string(", ") + GetParam() + ", force (this run)"), std::string::npos)
      << o.out;
}

// The cases come from the engine's own list, so a method added there is tested here without a
// change.
INSTANTIATE_TEST_SUITE_P(All, Methods, testing::ValuesIn(lintavor::kMethodNames));

// Works out the winner anew from the line that the summary prints for each method, then compares
// it with the figure of the result that was kept.
TEST(Methods, BestBySeparateKeepsTheFewestStripIndicesOfAllFive) {
  const std::string dir = TempFolder("best");
  const Outcome o = RunOrvu(
      {"run", BUNDLED_MESH, "--method", "BEST", "--best-by", "separate", "--check", "--no-gui"},
      dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // -1 stands for no method read yet, so the first count is taken whatever it is.
  long fewest = -1;
  for (const char* m : lintavor::kMethodNames) {
    const std::size_t at = o.out.find(std::string(m) + ": ");
    ASSERT_NE(at, std::string::npos) << m;
    const std::size_t comma = o.out.find(" strips, ", at);
    // " strips, " is nine characters long, so the number starts at comma + 9; stol stops at the
    // first character that is no digit. From "X: 12 strips, 345 ..." it reads 345.
    const long indices = std::stol(o.out.substr(comma + 9));
    if (fewest < 0 || indices < fewest) fewest = indices;
  }
  EXPECT_EQ(std::stol(Figure(o.out, "strip indices")), fewest) << o.out;
  EXPECT_NE(o.out.find(kChecked), std::string::npos);
}

// A PLY written by orvu carries its strips: keeping them passes them through untouched,
// forcing builds new ones; both check.
TEST(Strips, KeptAndForced) {
  const std::string dir = TempFolder("kept");
  const std::string striped = dir + "/striped.ply";
  const Outcome made =
      RunOrvu({"run", BUNDLED_MESH, "--method", "LS", "-o", striped, "--no-gui"}, dir);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // RN is asked for although the file's strips come from LS: as strips are kept, the method must
  // have no effect, and the figures and bytes below have to be those of the LS run.
  const Outcome kept = RunOrvu({"run", striped, "--keep-strips", "--method", "RN", "--check",
                                "--no-gui", "-o", dir + "/kept.ply"},
                               dir);
  ASSERT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_NE(kept.out.find(Figure(made.out, "strips") + " strips)"), std::string::npos) << kept.out;
  EXPECT_EQ(Figure(kept.out, "strip indices"), Figure(made.out, "strip indices"));
  // Comparing whole files also shows that reading and writing a PLY again changes no byte of it.
  EXPECT_EQ(ReadFile(dir + "/kept.ply"), ReadFile(striped));
  // The same input with force: now the named method has to build the strips, and the ones in the
  // file are ignored.
  const Outcome forced =
      RunOrvu({"run", striped, "--force", "--method", "LNLS", "--check", "--no-gui"}, dir);
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_NE(forced.out.find(kChecked), std::string::npos);
  EXPECT_NE(forced.out.find("LNLS, force (this run)"), std::string::npos);
}

// A file whose strips lose a triangle's winding: --check names the first mismatch.
TEST(Check, ReportsTheFirstMismatchOfKeptStrips) {
  const std::string dir = TempFolder("mismatch");
  const std::string path = dir + "/wrong.ply";
  // The list of 7 counts the -1 that ends the first strip. Strip 0 is 0 1 2, which is face 0.
  // Strip 1 is 0 3 2, which has the vertices of face 1 (0 2 3) in the opposite direction, so only
  // the winding is wrong and the message must point at strip 1, position 0.
  WriteFile(path,
            "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty "
            "float z\n"
            "element face 2\nproperty list uchar int vertex_indices\nelement tristrips 1\n"
            "property list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 "
            "2\n3 0 2 3\n"
            "7 0 1 2 -1 0 3 2\n");
  const Outcome o =
      RunOrvu({"run", path, "--keep-strips", "--check", "--no-gui", "-o", dir + "/o.ply"}, dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(
      o.err.find(
          "check failed: strip 1, position 0: triangle (0 3 2) has the opposite winding of input "
          "triangle 1"),
      std::string::npos)
      << o.err;
  // The check comes before the writing, so a failed one leaves no output behind.
  EXPECT_FALSE(Exists(dir + "/o.ply"));
}

// Meshes that are not consistently oriented: the strips turn the winding where they cross an
// edge that two triangles run along alike. --check counts such turns and passes; strict
// fails; the summary and JSON count the input's inconsistent edges.
struct OrientationCase {
  const char* name;
  const char* faces;  // the PLY's face lines over vertices 0 to 4
  const char* edges;  // the summary's orientation line
  // The edges are counted in the input mesh, the turns in the strips built from it, so the two can
  // differ: the doubled triangle has 3 such edges but only 1 turn. A case with 0 turns takes the
  // consistent branch of the test.
  std::int64_t inconsistent_edges, turns;
};

// googletest finds this overload by the argument's type and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class Orientation : public testing::TestWithParam<OrientationCase> {};

// Each mesh goes through all the methods, as the expected number of turns does not depend on which
// one built the strips. Where the winding turns, the same run is repeated with strict, which must
// fail on what the plain check has just passed.
TEST_P(Orientation, TurnsAtInconsistentEdgesAreCountedAndFailOnlyStrict) {
  const OrientationCase& c = GetParam();
  const std::string dir = TempFolder(std::string("orientation_") + c.name);
  const std::string path = dir + "/mesh.ply";
  int faces = 0;
  // The header needs the number of faces, taken here from the newlines, so each face line in a
  // case must end with one: "3 0 1 2\n3 0 1 3\n" gives 2.
  for (const char* at = c.faces; *at != '\0'; ++at) faces += *at == '\n';
  WriteFile(path,
            "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\n"
            "property float z\nelement face " +
                std::to_string(faces) +
                "\nproperty list uchar int vertex_indices\nend_header\n"
                "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n" +
                std::string(c.faces));
  for (const char* method : lintavor::kMethodNames) {
    const Outcome o = RunOrvu(
        {"run", path, "--method", method, "--check", "--no-gui", "--json", dir + "/s.json"}, dir);
    ASSERT_EQ(o.exit_code, 0) << method << ": " << o.err;
    EXPECT_EQ(Figure(o.out, "orientation"), c.edges) << method;
    // Every method writes to the same file, so it has to be read before the next run replaces it.
    const std::string json = ReadFile(dir + "/s.json");
    EXPECT_NE(json.find("\"inconsistent_edges\": " + std::to_string(c.inconsistent_edges) + ","),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"winding_flips\": " + std::to_string(c.turns) + ","), std::string::npos)
        << method << ": " << json;
    // With no turn, strict would have nothing to object to, so the strict run is left out.
    if (c.turns == 0) {
      EXPECT_EQ(Figure(o.out, "checked"),
                "yes: every triangle in exactly one strip, with its winding");
      continue;
    }
    EXPECT_NE(Figure(o.out, "checked").find(" but past "), std::string::npos) << o.out;
    EXPECT_NE(Figure(o.out, "first turn").find("at an edge the input orients inconsistently"),
              std::string::npos)
        << o.out;
    const Outcome strict =
        RunOrvu({"run", path, "--method", method, "--check=strict", "--no-gui"}, dir);
    EXPECT_EQ(strict.exit_code, 1) << method;
    EXPECT_NE(strict.err.find("check failed (strict): the winding turns"), std::string::npos)
        << strict.err;
  }
}

// An edge is consistent when its two triangles run along it in opposite directions. In
// "same_direction" both faces go from 0 to 1, hence one bad edge. In "consistent" the first face
// goes from 1 to 2 and the second from 2 to 1. The function at the end makes the names part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Meshes, Orientation,
    testing::Values(
        // The strip 2 0 1 3 holds (0 1 3) turned over.
        OrientationCase{"same_direction", "3 0 1 2\n3 0 1 3\n", "1 edge oriented inconsistently", 1,
                        1},
        // The same triangle twice: all three of its edges.
        OrientationCase{"twice", "3 0 1 2\n3 0 1 2\n", "3 edges oriented inconsistently", 3, 1},
        // The same edge run along in opposite directions: nothing turns.
        OrientationCase{"consistent", "3 0 1 2\n3 2 1 3\n", "consistent", 0, 0}),
    [](const testing::TestParamInfo<OrientationCase>& i) { return std::string(i.param.name); });

struct ModuleCase {
  const char* name;
  std::string library;
  // Goes behind the common arguments; here it is either empty or --check.
  std::vector<std::string> extra;
  // Also picks the stream that is searched for message: standard output for 0, standard error for
  // the rest.
  int exit_code;
  const char* message;
};

void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class Modules : public testing::TestWithParam<ModuleCase> {};

// Loads each library in place of the default module and runs it on the bundled mesh. Some cases
// expect success: a module's result is compared with the input only under --check, so a dropped
// triangle passes without it.
TEST_P(Modules, FailuresAreClearErrors) {
  const ModuleCase& c = GetParam();
  const std::string dir = TempFolder(std::string("module_") + c.name);
  std::vector<std::string> args{"run", BUNDLED_MESH, "--no-gui", "--module", c.library};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const Outcome o = RunOrvu(args, dir);
  EXPECT_EQ(o.exit_code, c.exit_code) << o.err;
  EXPECT_NE((c.exit_code == 0 ? o.out : o.err).find(c.message), std::string::npos)
      << o.out << o.err;
}

// There is one library per fault, with the fault's name in its file name: "kNoName" gives
// FAULTY_DIR/libfaulty_kNoName.so. The text must match the built file exactly, or the case fails
// as a missing library.
std::string Faulty(const char* fault) {
  return std::string(FAULTY_DIR) + "/libfaulty_" + fault + ".so";
}

// The numbers follow from the mesh's 20000 triangles and 10000 vertices. Vertices run from 0 to
// 9999, so index 10000 is the first one out of range; this is refused even without --check. One
// triangle dropped leaves 19999 strips, and the last input triangle is number 19999. The input
// order has 3 x 20000 = 60000 indices. The library that drops a triangle appears twice, to show
// both outcomes: exit code 0 unchecked, 1 with --check.
INSTANTIATE_TEST_SUITE_P(
    Loader, Modules,
    testing::Values(
        ModuleCase{"missing",
                   "/nonexistent/liblintavor.so",
                   {},
                   1,
                   "/nonexistent/liblintavor.so: cannot load the module library"},
        ModuleCase{"not_a_module",
                   std::string(FAULTY_DIR) + "/libno_get_modules.so",
                   {},
                   1,
                   "not a module library (no Get_Modules)"},
        ModuleCase{
            "wrong_kind", Faulty("kWrongKind"), {}, 1, "a Kind 3 module, not a processing module"},
        ModuleCase{
            "wrong_type", Faulty("kWrongType"), {}, 1, "does not give one output of data type 23"},
        ModuleCase{"no_name", Faulty("kNoName"), {}, 1, "the module's Name is not a text"},
        ModuleCase{"no_exports",
                   Faulty("kNoExports"),
                   {},
                   1,
                   "the module has no export Absent_MAIN_MODULE_FUNC"},
        ModuleCase{"null_result", Faulty("kNullResult"), {}, 1, "it returned no output list"},
        ModuleCase{
            "wrong_output", Faulty("kWrongOutputType"), {}, 1, "output is of data type 7, not 23"},
        ModuleCase{"bad_index",
                   Faulty("kBadIndex"),
                   {},
                   1,
                   "malformed: strip 0 uses vertex 10000 of 10000"},
        ModuleCase{"drops_unchecked", Faulty("kDropsTriangle"), {}, 0, "strips          19999"},
        // The host's record is released early only when the output is not that record.
        ModuleCase{
            "returns_input", Faulty("kReturnsInput"), {"--check"}, 0, "strips          20000"},
        // An output whose triangles are not the input's cannot stand for the input: the
        // check and the input order's figures are of the file's 20000 triangles.
        ModuleCase{"shortens_triangles_checked",
                   Faulty("kShortensTriangles"),
                   {"--check"},
                   0,
                   "input order       60000"},
        ModuleCase{"drops_checked",
                   Faulty("kDropsTriangle"),
                   {"--check"},
                   1,
                   "check failed: input triangle 19999 (9960 39 0) is in no strip"},
        ModuleCase{"flips_checked",
                   Faulty("kFlipsWinding"),
                   {"--check"},
                   1,
                   "check failed: strip 0, position 0: triangle (40 0 1) has the opposite winding "
                   "of input "
                   "triangle 0"},
        ModuleCase{"repeats_checked",
                   Faulty("kRepeatsTriangle"),
                   {"--check"},
                   1,
                   "check failed: strip 19999, position 0: triangle (0 40 1) appears more often "
                   "than in the input"},
        ModuleCase{"adds_checked",
                   Faulty("kAddsTriangle"),
                   {"--check"},
                   1,
                   "check failed: strip 0, position 1: triangle (1 40 9999) is not a triangle of "
                   "the input"}),
    [](const testing::TestParamInfo<ModuleCase>& i) { return std::string(i.param.name); });

// The kept block: what orvu setup stored is used as it is; the command line overrides it
// for one run; a damaged file is an error.
TEST(Settings, KeptBlockIsUsedAndOverriddenForOneRun) {
  const std::string dir = TempFolder("settings");
  std::filesystem::create_directories(dir + "/orvu");
  // The length is passed because the block starts with a zero byte: built from the literal alone,
  // the string would be empty. orvu reads these five bytes as LS with strips kept, as the expected
  // text below shows.
  WriteFile(dir + "/orvu/Lintavor.setup", std::string("\0\2\0\0\0", 5));
  const Outcome kept = RunOrvu({"run", BUNDLED_MESH, "--check", "--no-gui"}, dir);
  ASSERT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_NE(kept.out.find("Lintavor, LS, keep strips (kept by orvu setup)"), std::string::npos)
      << kept.out;
  // The name is given in lower case and reported in upper case. Only the method is overridden:
  // "keep strips" still comes from the kept block.
  const Outcome once = RunOrvu({"run", BUNDLED_MESH, "--method", "lnrn", "--no-gui"}, dir);
  EXPECT_NE(once.out.find("Lintavor, LNRN, keep strips (this run)"), std::string::npos) << once.out;
  // Unchanged bytes show that an override for one run is not stored.
  EXPECT_EQ(ReadFile(dir + "/orvu/Lintavor.setup"), std::string("\0\2\0\0\0", 5));
  // Three bytes where five are needed: the run has to stop with an error rather than fall back to
  // the default settings.
  WriteFile(dir + "/orvu/Lintavor.setup", "bad");
  const Outcome damaged = RunOrvu({"run", BUNDLED_MESH, "--no-gui"}, dir);
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_NE(damaged.err.find("a kept setup block holds 5 bytes, this file 3"), std::string::npos)
      << damaged.err;
}

// orvu setup shows the module's real dialog, preset from the kept block, and keeps what OK
// confirms: here LS without force, kept before, confirmed unchanged with Enter.
TEST(Settings, SetupShowsTheDialogAndKeepsWhatOkConfirms) {
  const std::string dir = TempFolder("setup");
  std::filesystem::create_directories(dir + "/orvu");
  WriteFile(dir + "/orvu/Lintavor.setup", std::string("\0\2\0\0\0", 5));
  // Must outlive both the thread and orvu, which use its display.
  const lintavor::testing::TXvfb display;
  // The key press needs a thread of its own, since RunOrvu returns only after orvu has ended, and
  // orvu waits for the dialog. It does not matter which of the two starts first: --sync makes
  // xdotool wait for the window, and timeout ends that wait after 60 seconds if none appears.
  std::thread user([&] {
    const std::string keys =
        "DISPLAY=" + display.Display() +
        " timeout 60 xdotool search --sync --onlyvisible --name 'Stripification Setup'"
        " key --window %1 Return";
    // xdotool's status is no measure: the dialog closes on the key press, and sending the
    // release to the closed window fails. What orvu did tells whether the key arrived.
    [[maybe_unused]] const int status = std::system(keys.c_str());
  });
  const Outcome o = RunOrvu({"setup"}, dir, "/dev/null", display.Display());
  // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
  // that is still joinable ends the whole process.
  user.join();
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("kept LS, keep strips for Lintavor in " + dir + "/orvu/Lintavor.setup"),
            std::string::npos)
      << o.out;
  // The block was there before, so equal bytes show that confirming the preset changes nothing;
  // the message above shows that setup did store it.
  EXPECT_EQ(ReadFile(dir + "/orvu/Lintavor.setup"), std::string("\0\2\0\0\0", 5));
}

TEST(CommandLine, VersionNamesOrvuTheModuleAndTheCLibrary) {
  const Outcome o = RunOrvu({"--version"}, TempFolder("version"));
  EXPECT_EQ(o.exit_code, 0);
  // Checks the form and not the number, so a new version needs no change here. The text must be
  // the first line of the output.
  EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(^orvu [0-9]+\.[0-9]+\.[0-9]+\n)"))) << o.out;
  EXPECT_NE(o.out.find("module: Lintavor version "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("C library: liblintavor "), std::string::npos) << o.out;
}

TEST(CommandLine, HelpOnACommandIsItsOwnHelp) {
  const std::string dir = TempFolder("help_verb");
  for (const char* command : {"run", "setup", "about"}) {
    // Both spellings must print the same text to the byte, so the help itself can change freely.
    const Outcome help = RunOrvu({"help", command}, dir);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out, RunOrvu({command, "--help"}, dir).out) << command;
  }
}

// A folder is never read as a mesh file, whatever its name says.
TEST(Run, AFolderNamedLikeAMeshIsRefused) {
  const std::string dir = TempFolder("folder_input");
  std::filesystem::create_directories(dir + "/d.off");
  const Outcome o = RunOrvu({"run", dir + "/d.off", "--no-gui"}, dir);
  // 2 here, where the other refused runs in these tests give 1.
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find(dir + "/d.off is a folder: orvu run FOLDER -d DIR"), std::string::npos)
      << o.err;
  // Linux lets a folder be opened for reading, so without an early refusal the error could show up
  // later as a senseless size.
  EXPECT_EQ(o.err.find("out of memory"), std::string::npos) << o.err;
}

// Outputs as a batch treats them: never over the input, through a link to its file, into
// folders made before the work.
TEST(Run, OutputsNeverReplaceTheInputFollowLinksAndGetTheirFolders) {
  const std::string dir = TempFolder("run_outputs");
  const std::string input = dir + "/a.ply";
  // Works on a copy, so that a failure of this rule cannot damage the mesh that the other tests
  // read.
  std::filesystem::copy_file(BUNDLED_MESH, input);
  const std::string original = ReadFile(input);
  // The second spelling differs as text but names the same file, so comparing the two paths as
  // strings would not catch it.
  for (const std::string& same : {input, dir + "/./a.ply"}) {
    const Outcome o = RunOrvu({"run", input, "-o", same, "--no-gui"}, dir);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find("the output " + same + " would replace the input " + input),
              std::string::npos)
        << o.err;
  }
  // The target is relative and is resolved from the link's own folder. Writing through this link
  // would reach the input, so it has to be refused as well.
  std::filesystem::create_symlink("a.ply", dir + "/to_input.ply");
  EXPECT_EQ(RunOrvu({"run", input, "-o", dir + "/to_input.ply", "--no-gui"}, dir).exit_code, 1);
  // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing two whole meshes.
  EXPECT_TRUE(ReadFile(input) == original) << "the input is untouched";

  std::filesystem::create_directories(dir + "/results");
  // The link points at a file that does not exist yet: orvu has to create the target, not fail on
  // the link or put a file in its place.
  std::filesystem::create_symlink("results/knot.obj", dir + "/latest.obj");
  const Outcome linked = RunOrvu({"run", input, "-o", dir + "/latest.obj", "-q", "--no-gui"}, dir);
  EXPECT_EQ(linked.exit_code, 0) << linked.err;
  // The link must still be one afterwards, with the mesh's face lines in the file behind it.
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/latest.obj"));
  EXPECT_NE(ReadFile(dir + "/results/knot.obj").find("\nf "), std::string::npos);

  // Several levels are missing for the mesh, and others for the JSON file: each output gets its
  // own folders.
  const Outcome deep = RunOrvu({"run", input, "-o", dir + "/new/deep/x.ply", "--json",
                                dir + "/new/json/s.json", "-q", "--no-gui"},
                               dir);
  EXPECT_EQ(deep.exit_code, 0) << deep.err;
  EXPECT_TRUE(Exists(dir + "/new/deep/x.ply"));
  EXPECT_TRUE(Exists(dir + "/new/json/s.json"));
}

// Without a display the module cannot show its dialog: a failure, not a cancel, and the
// kept block stays.
TEST(Settings, SetupWithoutAWindowSystemFails) {
  const std::string dir = TempFolder("setup_no_display");
  std::filesystem::create_directories(dir + "/orvu");
  WriteFile(dir + "/orvu/Lintavor.setup", std::string("\0\2\0\0\0", 5));
  // An empty text makes RunOrvu leave DISPLAY out altogether; ":4711" sets it to a display where
  // no server is expected to answer. Both must end in the same error.
  for (const std::string& display : {std::string(), std::string(":4711")}) {
    const Outcome o = RunOrvu({"setup"}, dir, "/dev/null", display);
    EXPECT_EQ(o.exit_code, 1) << "DISPLAY=" << display;
    EXPECT_NE(o.err.find("no window system"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(ReadFile(dir + "/orvu/Lintavor.setup"), std::string("\0\2\0\0\0", 5));
}

TEST(About, TakesNoGuiAndPrintsTheText) {
  // The about text is compared literally, so a change to its version line has to be made here too.
  const Outcome o = RunOrvu({"about", "--no-gui"}, TempFolder("about"));
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("Stripification\nversion 0.8.2 (5/2002)\n"), std::string::npos) << o.out;
}

// Standard input in, the mesh and the JSON summary to standard output; the text summary
// then goes to standard error.
TEST(Streams, StandardInputAndOutput) {
  const std::string dir = TempFolder("streams");
  // BUNDLED_MESH is opened as the child's standard input. A stream has no file name to tell the
  // format by, so --from and --to state it.
  const Outcome ply = RunOrvu({"run", "-", "--from", "ply", "-o", "-", "--to", "ply", "--no-gui"},
                              dir, BUNDLED_MESH);
  ASSERT_EQ(ply.exit_code, 0) << ply.err;
  // rfind with position 0 matches only at the very start, so summary text ahead of the mesh would
  // fail the test.
  EXPECT_EQ(ply.out.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
  EXPECT_NE(ply.out.find("element tristrips 1\n"), std::string::npos);
  EXPECT_NE(ply.err.find("input           standard input (ply, normals)"), std::string::npos)
      << ply.err;
  // With --quiet no text summary is left, so standard error must stay empty while the JSON goes to
  // standard output.
  const Outcome json =
      RunOrvu({"run", BUNDLED_MESH, "--json", "-", "--check", "--quiet", "--no-gui"}, dir);
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"triangles\": 20000, \"vertices\": 10000"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"checked\": true"), std::string::npos);
  EXPECT_EQ(json.err, "");
}

// The JSON summary's whole text, its times masked: a field a line, the strip figures on one,
// the cache orders and the methods one a line, figures as short as %.6g makes them.
TEST(Streams, TheJsonSummaryAsItIsLaidOut) {
  const std::string dir = TempFolder("json_layout");
  // The quote in the file name shows that the JSON text escapes it: the expected "input" line has
  // a backslash before it.
  const std::string path = dir + "/q\"uad.obj";
  // A square of two triangles that share the edge from 1 to 3, small enough to work out each
  // figure by hand.
  WriteFile(path, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n");
  const Outcome o =
      RunOrvu({"run", path, "--method", "best", "--compare", "--json", "-", "-q", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // Only numbers behind these exact keys become T. The "module" field with the name stays, as its
  // value starts with a quote, and "checked" is a different key from "check".
  const std::string masked = std::regex_replace(
      o.out, std::regex(R"re("(read|module|cache|check|write|module_ms)": [-+.e0-9]+)re"),
      "\"$1\": T");
  // One strip of n triangles takes n + 2 indices, so 2 triangles take 4, which is 4 / 2 = 2 per
  // triangle. With a single strip there is nothing to join or restart, so those two counts are 4
  // as well, and the longest and the mean strip are both 2.
  const std::string figures =
      "\"triangles\": 2, \"vertices\": 4, \"strips\": 1, \"strip_indices\": 4, "
      "\"indices_per_triangle\": 2, \"joined_indices\": 4, \"restart_indices\": 4, "
      "\"swap_vertices\": 0, \"longest_strip\": 2, \"mean_strip\": 2";
  // All four vertices fit in either cache, so each is loaded once in any order: acmr is 4 loads /
  // 2 triangles = 2, and atvr is 4 loads / 4 vertices = 1. The last brace closes the object that
  // the caller's text opened before "indices".
  const std::string cache =
      "\"fifo16\": {\"acmr\": 2, \"atvr\": 1}, \"fifo32\": {\"acmr\": 2, \"atvr\": 1}}";
  std::string methods;
  for (const char* m : lintavor::kMethodNames) {
    // All methods tie on this mesh, and the first in the list is the best, so a tie goes to the
    // earliest. The right side is evaluated before the text is appended, so methods is still empty
    // in the first round, for the separator and for "best" alike.
    methods += std::string(methods.empty() ? "" : ",\n") + "    {\"method\": \"" + m + "\", " +
               figures + ", \"module_ms\": T, \"best\": " + (methods.empty() ? "true" : "false") +
               "}";
  }
  // The whole text is compared, so a field that is added, moved or renamed has to be changed here
  // as well. The folder's path is put in as it is, so it must hold no character that JSON escapes.
  EXPECT_EQ(masked,
            "{\n"
            "  \"input\": \"" +
                dir +
                "/q\\\"uad.obj\",\n"
                "  \"format\": \"obj\",\n"
                "  \"input_normals\": false,\n"
                "  \"input_strips\": 0,\n"
                "  \"module\": \"Lintavor\",\n"
                "  \"settings\": \"best of five by joined indices (RN, force)\",\n"
                "  " +
                figures +
                ",\n"
                "  \"index_buffer\": \"joined\",\n"
                "  \"best_by\": \"joined\",\n"
                "  \"vertex_cache\": {\"input\": {\"indices\": 6, " +
                cache +
                ",\n"
                "    \"strips\": {\"indices\": 4, " +
                cache +
                ",\n"
                "    \"optimised\": {\"indices\": 6, " +
                cache +
                "},\n"
                "  \"time_ms\": {\"read\": T, \"module\": T, \"cache\": T, \"check\": T, "
                "\"write\": T},\n"
                "  \"checked\": false,\n"
                "  \"degenerate_unchecked\": 0,\n"
                "  \"inconsistent_edges\": 0,\n"
                "  \"winding_flips\": 0,\n"
                "  \"first_flip\": null,\n"
                "  \"methods\": [\n" +
                methods +
                "\n  ],\n"
                "  \"parts\": [],\n"
                "  \"skipped\": [],\n"
                "  \"notes\": [],\n"
                "  \"written\": []\n"
                "}\n");
}

TEST(Picture, PngOfTheRequestedSize) {
  const std::string dir = TempFolder("png");
  const Outcome o = RunOrvu(
      {"run", BUNDLED_MESH, "--png", dir + "/knot.png", "--size", "320x200", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string png = ReadFile(dir + "/knot.png");
  // Must stop the test when it fails: the reads below go up to byte 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // PNG stores its numbers with the highest byte first. The casts keep bytes from 128 up from
  // turning negative where char is signed, which would spoil the other bits. The bytes 0 0 1 64
  // give 256 + 64 = 320.
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The width follows the 8 bytes of signature, 4 of chunk length and 4 of chunk type, so it is at
  // 16, with the height 4 bytes on.
  EXPECT_EQ(be32(16), 320);
  EXPECT_EQ(be32(20), 200);
}

}  // namespace
}  // namespace orvu_test
