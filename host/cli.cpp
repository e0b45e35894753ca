#include "host/cli.h"

#include <strings.h>

#include <charconv>

#include "host/io/file_io.h"
#include "host/mesh_files.h"
#include "host/settings.h"

namespace orvu {

const char* const kMainHelp =
    "Usage: orvu COMMAND [OPTIONS]\n"
    "Loads a module library the way the Orvu host does and runs it on mesh files.\n"
    "\n"
    "Commands:\n"
    "  run INPUT     run the module on a mesh file (orvu run --help)\n"
    "  setup         show the module's setup dialog and keep the settings for later runs\n"
    "  about         print the module's about text\n"
    "  help          print this text\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 wrong usage.\n";

const char* const kRunHelp =
    "Usage: orvu run INPUT [OPTIONS]\n"
    "Reads INPUT (PLY, OBJ, OFF or STL, by its extension; - for standard input with --from),\n"
    "runs the module on it and prints a summary.\n"
    "\n"
    "  -o, --output FILE   write the result: .ply (vertices, faces, strips) or .obj (the strips'\n"
    "                      triangles); may be given more than once; - for standard output with --to\n"
    "      --to FORMAT     ply or obj, for -o -\n"
    "      --from FORMAT   ply, obj, off or stl: the format of INPUT\n"
    "      --ascii         write PLY as ASCII instead of binary\n"
    "      --json FILE     write the summary as JSON (- for standard output)\n"
    "      --png FILE      render the strips, each in its own colour, to a PNG picture\n"
    "      --size WxH      size of the picture (default 1024x768)\n"
    "      --check         verify that the strips hold every triangle once, with its winding\n"
    "                      wherever the input is consistently oriented (exit 1 otherwise)\n"
    "      --check=strict  the same, and the winding everywhere (exit 1 also for a turn at\n"
    "                      an edge that the input orients inconsistently)\n"
    "      --method NAME   RN, LNRN, LS, LNLN or LNLS for this run; best runs all five and keeps\n"
    "                      the result with the fewest strip indices\n"
    "      --keep-strips   keep the strips that INPUT already has (this run only)\n"
    "      --force         build new strips even when INPUT has some (this run only)\n"
    "      --module PATH   the module library (default: liblintavor.so beside orvu)\n"
    "      --no-gui        keep the module from opening windows\n"
    "  -q, --quiet         print no summary\n"
    "  -h, --help          print this text\n"
    "\n"
    "Without --method, --keep-strips and --force the settings kept by 'orvu setup' are used,\n"
    "or the module's default when none are kept.\n";

const char* const kSetupHelp =
    "Usage: orvu setup [--module PATH]\n"
    "Shows the module's setup dialog, preset from the kept settings, and keeps what is\n"
    "confirmed with OK for later runs, in $XDG_CONFIG_HOME/orvu/ (default ~/.config/orvu/).\n"
    "It needs a window system: without an X display it fails (exit 1), and it refuses\n"
    "--no-gui.\n"
    "\n"
    "      --module PATH   the module library (default: liblintavor.so beside orvu)\n"
    "  -h, --help          print this text\n";

const char* const kAboutHelp =
    "Usage: orvu about [--module PATH] [--no-gui]\n"
    "Prints the module's about text.\n"
    "\n"
    "      --module PATH   the module library (default: liblintavor.so beside orvu)\n"
    "      --no-gui        keep the module from opening windows (the about text needs none)\n"
    "  -h, --help          print this text\n";

namespace {

// Walks the arguments, handing out the values of options that take one.
class Args {
 public:
  explicit Args(const std::vector<std::string>& args) : args_(args) {}
  bool Next(std::string& arg) {
    if (at_ >= args_.size()) return false;
    arg = args_[at_++];
    return true;
  }
  std::string Value(const std::string& option) {
    if (at_ >= args_.size()) throw UsageError{option + " needs a value"};
    return args_[at_++];
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t at_ = 0;
};

void ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  auto number = [&](std::string_view s, int& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= 16 && v <= 8192;
  };
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x), width) ||
      !number(std::string_view(text).substr(x + 1), height)) {
    throw UsageError{"--size wants WIDTHxHEIGHT, each from 16 to 8192, not \"" + text + "\""};
  }
}

std::string OutputFormat(const std::string& path, const std::string& to) {
  const std::string format = path == "-" ? to : Extension(path);
  if (format == "ply" || format == "obj") return format;
  if (path == "-") throw UsageError{"-o - needs --to ply or --to obj"};
  throw UsageError{"cannot tell the format of " + path + ": orvu writes .ply and .obj"};
}

}  // namespace

RunOptions ParseRun(const std::vector<std::string>& args, bool& help) {
  RunOptions o;
  std::string to;
  std::vector<std::string> outputs;
  Args a(args);
  std::string arg;
  help = false;
  while (a.Next(arg)) {
    if (arg == "-h" || arg == "--help") {
      help = true;
      return o;
    }
    if (arg == "-o" || arg == "--output") outputs.push_back(a.Value(arg));
    else if (arg == "--to") to = a.Value(arg);
    else if (arg == "--from") o.from = a.Value(arg);
    else if (arg == "--ascii") o.ascii = true;
    else if (arg == "--json") o.json = a.Value(arg);
    else if (arg == "--png") o.png = a.Value(arg);
    else if (arg == "--size") ParseSize(a.Value(arg), o.width, o.height);
    else if (arg == "--check") o.check = true;
    else if (arg == "--check=strict") o.check = o.check_strict = true;
    else if (arg == "--method") o.method = a.Value(arg);
    else if (arg == "--keep-strips" || arg == "--force") {
      const bool force = arg == "--force";
      if (o.force && *o.force != force) throw UsageError{"--keep-strips and --force exclude each other"};
      o.force = force;
    } else if (arg == "--module") o.module = a.Value(arg);
    else if (arg == "--no-gui") o.no_gui = true;
    else if (arg == "-q" || arg == "--quiet") o.quiet = true;
    else if (arg.size() > 1 && arg[0] == '-') throw UsageError{"unknown option " + arg};
    else if (o.input.empty()) o.input = arg;
    else throw UsageError{"more than one input file: " + arg};
  }
  if (o.input.empty()) throw UsageError{"no input file"};
  if (!o.from.empty() && !FormatNamed(o.from)) throw UsageError{"--from wants ply, obj, off or stl"};
  if (o.from.empty()) {
    if (o.input == "-") throw UsageError{"reading standard input needs --from FORMAT"};
    if (!FormatNamed(Extension(o.input))) {
      throw UsageError{"cannot tell the format of " + o.input + " (use --from ply, obj, off or stl)"};
    }
    o.from = Extension(o.input);
  }
  if (!to.empty() && to != "ply" && to != "obj") throw UsageError{"--to wants ply or obj"};
  int to_stdout = o.json == "-" ? 1 : 0;
  for (const std::string& path : outputs) {
    o.outputs.push_back({path, OutputFormat(path, to)});
    if (path == "-") ++to_stdout;
  }
  if (to_stdout > 1) throw UsageError{"only one result can go to standard output"};
  if (strcasecmp(o.method.c_str(), "best") == 0) o.method = "best";
  if (!o.method.empty() && o.method != "best" && MethodIndex(o.method) < 0) {
    throw UsageError{"unknown method " + o.method + " (RN, LNRN, LS, LNLN, LNLS or best)"};
  }
  return o;
}

ModuleOptions ParseModuleOnly(const std::vector<std::string>& args, bool& help) {
  ModuleOptions o;
  Args a(args);
  std::string arg;
  help = false;
  while (a.Next(arg)) {
    if (arg == "-h" || arg == "--help") {
      help = true;
      return o;
    }
    if (arg == "--module") o.module = a.Value(arg);
    else if (arg == "--no-gui") o.no_gui = true;
    else throw UsageError{"unknown argument " + arg};
  }
  return o;
}

}  // namespace orvu
