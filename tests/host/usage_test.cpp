// orvu's command line: every wrong use, of a single run and of a run over many files, ends
// with exit status 2 and says what was wrong; every command has its help.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "orvu_process.h"

namespace orvu_test {
namespace {

// Runs orvu once for each row of a table of wrong command lines and checks how it refuses them,
// then checks the help texts. A row pairs an argument list with a piece of the expected error;
// GoogleTest turns the rows into separate cases, and the parameterised test hands each list to
// RunOrvu with a folder from TempFolder. Exit status and standard error are judged separately, so
// a refusal with the wrong explanation fails too. The help test stands outside the table and looks
// at standard output instead.
struct Usage {
  // The arguments in order, starting with the command and without the program's name; an empty
  // list stands for orvu called with nothing.
  std::vector<std::string> args;
  // Looked for anywhere in standard error, so a fragment is enough, but it has to be distinctive
  // to show which check refused the run.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Usage; a
// failing case then shows its command line instead of raw bytes.
void PrintTo(const Usage& u, std::ostream* os) {
  for (const std::string& a : u.args) *os << a << ' ';
}

const std::vector<Usage>& WrongUsages() {
  // Limits are tried from just outside: cache sizes 2 and 257 bracket the accepted 3 to 256, and
  // shards 0/2 and 3/2 fall on either side of 1 to 2. A row should hold a single mistake, since
  // another one reported first would hide the message it expects.
  static const std::vector<Usage> usages = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"run"}, "no input file"},
      {{"run", "a.ply", "--bogus"}, "unknown option --bogus"},
      {{"run", "-"}, "reading standard input needs --from FORMAT"},
      {{"run", "a.xyz"}, "cannot tell the format of a.xyz"},
      {{"run", "a.ply", "--method", "XX"}, "unknown method XX"},
      {{"run", "a.ply", "-o", "b.stl"}, "orvu writes .ply and .obj and .gltf and .glb"},
      {{"run", "a.ply", "--force", "--keep-strips"}, "exclude each other"},
      {{"run", "a.ply", "-o", "-", "--to", "ply", "--json", "-"}, "only one result"},
      {{"run", "a.ply", "--size", "9x9"}, "--size wants"},
      {{"run", "a.ply", "--check=all"}, "--check takes no value but strict, not all"},
      {{"run", "a.ply", "--method", "cache", "--cache-size", "2"},
       "--cache-size wants a number from 3 to 256, not \"2\""},
      {{"run", "a.ply", "--method", "cache", "--cache-size", "257"}, "--cache-size wants a number"},
      {{"run", "a.ply", "--method", "cache", "--cache-size", "16k"}, "not \"16k\""},
      {{"run", "a.ply", "--method", "cache", "--cache-size", "-16"}, "--cache-size wants a number"},
      {{"run", "a.ply", "--method", "cache", "--cache-size"}, "--cache-size needs a value"},
      {{"run", "a.ply", "--method", "cache", "--keep-strips"},
       "--method cache always builds new strips: leave out --keep-strips"},
      {{"run", "a.ply", "--cache-size", "32"},
       "--cache-size goes with --method cache or --best-by acmr"},
      {{"run", "a.ply", "--method", "best", "--best-by", "ACMR16"},
       "--best-by wants joined, restart, separate or acmr"},
      {{"setup", "--nope"}, "unknown argument --nope"},
      {{"setup", "--no-gui"}, "which --no-gui would forbid"},
      // Runs over many files.
      {{"run", "a.ply", "b.ply"}, "more than one input file: b.ply"},
      {{"run", "a.ply", "-r"}, "-r goes with -d DIR"},
      {{"run", "a.ply", "--jobs", "2"}, "--jobs goes with -d DIR"},
      {{"run", "a.ply", "-d", "o", "--jobs", "-1"}, "--jobs wants a number"},
      {{"run", "a.ply", "-d", "o", "-o", "x.ply"}, "-d names the outputs itself"},
      {{"run", "a.ply", "-d", "o", "--to", "stl"}, "--to wants ply or obj"},
      {{"run", "-", "-d", "o"}, "not standard input"},
      {{"run", "a.ply", "-d", "o", "--png", "x.png"}, "are for one input"},
      {{"run", "a.ply", "-d", "o", "--jobs", "abc"},
       "--jobs wants a number of processes, 1 or more, not \"abc\""},
      {{"run", "a.ply", "-d", "o", "--jobs", "0"}, "1 or more, not \"0\""},
      {{"run", "a.ply", "-d", "o", "--jobs", "2x"}, "1 or more, not \"2x\""},
      {{"run", "a.ply", "-d", "o", "--shard", "0/2"}, "--shard wants K/N"},
      {{"run", "a.ply", "-d", "o", "--shard", "3/2"}, "--shard wants K/N"},
      {{"run", "a.ply", "-d", "o", "--shard", "1"}, "--shard wants K/N"},
      {{"run", "a.ply", "--shard", "1/2"}, "--shard goes with -d DIR"},
      {{"run", "a.ply", "--skip-existing"}, "--skip-existing goes with -d DIR"},
      {{"run", "a.ply", "-d", "o", "--to", "obj", "--ascii"}, "--ascii is for PLY outputs"},
      // A folder is for -d; --ascii for PLY; help for a command.
      {{"run", "/"}, "/ is a folder: orvu run FOLDER -d DIR runs on the mesh files in it"},
      {{"run", "/", "--from", "off"}, "/ is a folder"},
      {{"run", "a.ply", "--ascii"}, "--ascii is for PLY outputs, and no output is PLY"},
      {{"run", "a.ply", "--ascii", "-o", "x.obj"}, "--ascii is for PLY outputs"},
      {{"help", "frobnicate"}, "no help on frobnicate: it is not a command"},
      {{"help", "run", "setup"}, "help takes one command, not setup"},
  };
  return usages;
}

class CommandLine : public testing::TestWithParam<Usage> {};

TEST_P(CommandLine, WrongUsageExitsWithTwo) {
  const Outcome o = RunOrvu(GetParam().args, TempFolder("usage"));
  EXPECT_EQ(o.exit_code, 2);
  // find gives npos when the fragment is absent; the whole error text is then printed to show what
  // orvu said instead.
  EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
}

// With no name generator the cases are numbered by position from 0, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Usage, CommandLine, testing::ValuesIn(WrongUsages()));

TEST(CommandLine, EveryCommandHasHelp) {
  for (const char* command : {"run", "setup", "about"}) {
    const Outcome o = RunOrvu({command, "--help"}, TempFolder("help"));
    EXPECT_EQ(o.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test: for "run"
    // the output must begin with "Usage: orvu run", and a usage line further down gives npos.
    EXPECT_EQ(o.out.rfind(std::string("Usage: orvu ") + command, 0), 0u) << o.out;
  }
  EXPECT_NE(RunOrvu({"--help"}, TempFolder("help")).out.find("Commands:"), std::string::npos);
}

}  // namespace
}  // namespace orvu_test
