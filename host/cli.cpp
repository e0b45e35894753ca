/*
 * Turns the argument lists of orvu's commands into option structs and produces the help texts,
 * with CLI11 splitting the words. RunParser and ModuleParser bind options to structs the caller
 * owns, and the same builders serve both parsing and help, so the two know the same options.
 * Values that need a range, a format or a combination checked wait as text in RunWords; ParseRun
 * converts them once the parser is through, in an order where later checks read what earlier steps
 * stored. Wrong usage leaves as UsageError, while a help request returns before those checks.
 */
#include "host/cli.h"

#include <strings.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>

#include "host/mesh_format.h"
#include "host/settings.h"
#include "module/version.h"

namespace orvu {
namespace {

constexpr const char* kModuleHelp = "the module library (default: liblintavor.so beside orvu)";

// The words of the options that become types of RunOptions once the parser is through.
struct RunWords {
  // Kept as bare paths until --to is known, since "-o -" takes its format from there and --to may
  // come later on the command line.
  std::vector<std::string> outputs;
  std::string size, check, from, to, method, jobs, shard, cache_size;
  // "joined" is preset so that a missing --index-buffer goes through the same lookup as a given
  // one. An empty best_by means that ranking follows the --index-buffer form.
  std::string index_buffer = "joined", best_by, compress;
  // Two flags rather than one value, so that giving both can be refused and giving neither can
  // leave RunOptions::force unset.
  bool force = false, keep = false;
};

// "ply, obj, off, stl, gltf or glb"; writable: only those orvu writes.
std::string FormatList(bool writable) { return FormatNames(writable, ", ", " or "); }

// Lays a command's help out as orvu's texts always were: the description, the options in
// two columns (a description's further lines indented to the second), then the footer.
class HelpLayout : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::string out = app->get_description() + "\n";
    for (const CLI::Option* opt : app->get_options()) {
      // INPUT is positional and appears only in the usage lines. An empty group marks an option
      // that is accepted but hidden, as ModuleParser does with --no-gui.
      if (opt->get_positional() || opt->get_group().empty()) continue;
      out += OptionLines(*opt);
    }
    if (!app->get_footer().empty()) out += "\n" + app->get_footer();
    return out;
  }

 private:
  static std::string OptionLines(const CLI::Option& opt) {
    // Descriptions start 20 characters after the two-space indent. "-o, --output FILE" has 17
    // characters and is padded to 20; a name of 20 or more pushes its own first line right, with
    // one space kept between.
    constexpr std::size_t kColumn = 20;
    // Four spaces stand in for "-x, ", so that long names line up whether or not there is a short
    // one. An option shown here must have a long name, since the next line takes the first one
    // unchecked.
    std::string name = opt.get_snames().empty() ? "    " : "-" + opt.get_snames().front() + ", ";
    name += "--" + opt.get_lnames().front();
    if (opt.get_type_size() > 0) name += " " + opt.get_type_name();
    name.resize(std::max(kColumn, name.size() + 1), ' ');
    std::string out;
    const std::string& text = opt.get_description();
    std::size_t begin = 0;
    // The <= lets the loop run once for an empty description, so the option's name is still
    // printed. After the last line begin becomes size + 1, which ends the loop.
    for (bool first = true; begin <= text.size(); first = false) {
      const std::size_t end = std::min(text.find('\n', begin), text.size());
      std::string line =
          "  " + (first ? name : std::string(kColumn, ' ')) + text.substr(begin, end - begin);
      // For a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
      // line is erased.
      line.erase(line.find_last_not_of(' ') + 1);  // a long name over an empty first line
      out += line + "\n";
      begin = end + 1;
    }
    return out;
  }
};

// A command's parser: orvu's help layout, -h/--help last among the options, and unknown
// arguments left to the caller, which words them.
void Prepare(CLI::App& app, const std::string& description, const std::string& footer = "") {
  app.description(description);
  app.footer(footer);
  app.formatter(std::make_shared<HelpLayout>());
  app.allow_extras();
  // CLI11's App registers a help flag in its constructor, which would put it first in the list.
  // Calling this without a name removes it; Parse and HelpOf add it again after the command's own
  // options.
  app.set_help_flag();
}

// Parses args; true when help was asked for. Throws UsageError with the parser's message.
bool Parse(CLI::App& app, const std::vector<std::string>& args) {
  app.set_help_flag("-h,--help", "print this text");
  std::vector<std::string> reversed(args.rbegin(),
                                    args.rend());  // the parser takes them last first
  // The handlers go from special to general: CallForHelp and ArgumentMismatch both derive from
  // ParseError, so with the last handler first a help request would be reported as wrong usage.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return true;
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string what = e.what();  // "--size: 1 required WxH missing"
    // Cuts at the first colon, so the example becomes "--size needs a value". A message without a
    // colon is kept whole, because substr accepts npos as a length.
    throw UsageError{what.substr(0, what.find(':')) + " needs a value"};
  } catch (const CLI::ParseError& e) {
    throw UsageError{e.what()};
  }
  return false;
}

// GPU index buffers and glTF outputs.
void AddIndexBufferOptions(CLI::App& app, RunOptions& o, RunWords& w) {
  // The description starts with a line break because the padded name, "    --index-buffer FORM",
  // has 23 characters and overruns the 20-character column; the text then begins on the next line,
  // in its column. --best-by and --compress do the same.
  app.add_option("--index-buffer", w.index_buffer,
                 "\njoined (the strips as one strip, joined by degenerate triangles; the\n"
                 "default) or restart (cut by a restart index): the form the summary leads\n"
                 "with; glTF files carry joined strips only")
      ->type_name("FORM");
  app.add_option("--best-by", w.best_by,
                 "\njoined, restart or separate (the strips' own indices), or acmr (vertices\n"
                 "transformed per triangle for the --cache-size FIFO, the cache strips\n"
                 "competing too): what --method best ranks by; default: the --index-buffer\n"
                 "form")
      ->type_name("COUNT");
  app.add_flag("--strip-colors", o.strip_colors,
               "glTF outputs get a COLOR_0 attribute in each strip's colour (vertices\n"
               "are split where strips meet)");
  app.add_flag("--allow-8bit-indices", o.allow_8bit_indices,
               "glTF outputs get 8-bit indices where they suffice (by default at least\n"
               "16-bit, which WebGPU and many engines need)");
  app.add_flag("--always-strips", o.always_strips,
               "glTF outputs get strips in every primitive, also where they take more\n"
               "bytes than the primitive's own indices (by default it is kept as it was)");
  app.add_option("--compress", w.compress,
                 "\nmeshopt: glTF outputs hold their index and vertex data compressed with\n"
                 "EXT_meshopt_compression (readers need meshoptimizer's decoder)")
      ->type_name("CODEC");
}

// Must run after o.to and o.outputs are filled, since they decide whether a glTF output is written
// at all. It also sets best_by_acmr, which ParseCacheSize reads later.
void CheckIndexBufferOptions(RunOptions& o, const RunWords& w) {
  // IndexFormNamed knows more forms than this option takes: separate is a valid answer for
  // --best-by only, so it is turned away here.
  const std::optional<IndexForm> index_buffer = IndexFormNamed(w.index_buffer);
  if (!index_buffer || *index_buffer == IndexForm::kSeparate) {
    throw UsageError{"--index-buffer wants joined or restart"};
  }
  o.index_buffer = *index_buffer;
  o.best_by_acmr = w.best_by == "acmr";
  // acmr is not an IndexForm, so it lives in its own flag, and best_by then just holds the
  // --index-buffer form. With "--index-buffer restart" and no --best-by, ranking is by restart as
  // well; an unknown word gives an empty optional.
  const std::optional<IndexForm> best_by =
      w.best_by.empty() || o.best_by_acmr ? index_buffer : IndexFormNamed(w.best_by);
  if (!best_by) throw UsageError{"--best-by wants joined, restart, separate or acmr"};
  o.best_by = *best_by;
  // A batch has no entries in o.outputs, because CheckBatch refuses -o with -d, so its format can
  // only be seen in o.to.
  bool gltf = o.to && IsGltf(*o.to);
  for (const Output& out : o.outputs) gltf = gltf || IsGltf(out.format);
  if (o.strip_colors && !gltf) throw UsageError{"--strip-colors needs a .gltf or .glb output"};
  if (o.allow_8bit_indices && !gltf) {
    throw UsageError{"--allow-8bit-indices needs a .gltf or .glb output"};
  }
  if (o.always_strips && !gltf) throw UsageError{"--always-strips needs a .gltf or .glb output"};
  if (!w.compress.empty()) {
    if (w.compress != "meshopt") throw UsageError{"--compress wants meshopt"};
    if (!gltf) throw UsageError{"--compress needs a .gltf or .glb output"};
    o.compress = meshio::GltfCompression::kMeshopt;
  }
  // One glTF output is enough to refuse restart, even beside outputs in other formats. Only
  // --index-buffer is tested: --best-by restart remains possible with glTF.
  if (o.index_buffer == IndexForm::kRestart && gltf) {
    throw UsageError{
        "glTF allows no restart index: its strips are written joined (leave out --index-buffer "
        "restart)"};
  }
}

// The parser keeps references to o and w and writes through them while parsing, so both must
// outlive that call. Returning app lets callers pass the built parser straight on to Parse or
// HelpOf.
CLI::App& RunParser(CLI::App& app, RunOptions& o, RunWords& w) {
  Prepare(
      app,
      "Usage: orvu run INPUT [OPTIONS]\n"
      "       orvu run INPUT... -d DIR [--to FORMAT] [--jobs N] [-r] [OPTIONS]\n"
      "Reads INPUT (PLY, OBJ, OFF, STL, glTF or GLB, by its extension; - for standard input with\n"
      "--from), runs the module on it (on each primitive of a glTF file) and prints a summary.\n"
      "With -d, runs on every INPUT file and on the mesh files in every INPUT folder, writes one\n"
      "output each into DIR and prints a table.\n",
      "Without --method, --keep-strips and --force the settings kept by 'orvu setup' are used,\n"
      "or the module's default when none are kept.\n");
  app.add_option("INPUT", o.inputs)->group("");
  // An option bound to a vector would otherwise go on taking words: in "-o out.ply in.obj" the
  // input would become a second output. With allow_extra_args(false) each -o takes one value, and
  // repeating the option adds to the list.
  app.add_option("-o,--output", w.outputs,
                 "write the result: .ply (vertices, faces, strips), .obj (the strips'\n"
                 "triangles), .gltf or .glb (glTF with each primitive one joined strip);\n"
                 "may be given more than once; - for standard output with --to")
      ->type_name("FILE")
      ->allow_extra_args(false);
  app.add_option("--to", w.to, FormatList(true) + ", for -o - and for -d (default ply with -d)")
      ->type_name("FORMAT");
  app.add_option("--from", w.from, FormatList(false) + ": the format of INPUT")
      ->type_name("FORMAT");
  app.add_option("-d,--out-dir", o.out_dir,
                 "run on many files, each to DIR/NAME.FORMAT (subfolders of an INPUT\n"
                 "folder kept); an output never replaces an input")
      ->type_name("DIR");
  app.add_option("-j,--jobs", w.jobs,
                 "with -d, files at once, each in an orvu process of its own\n"
                 "(default: one per processor)")
      ->type_name("N");
  app.add_flag("-r,--recursive", o.recursive,
               "with -d, take the mesh files of INPUT folders' subfolders too (links to\n"
               "folders followed, each folder taken once)");
  app.add_flag("--skip-existing", o.skip_existing,
               "with -d, keep each output that is newer than its input (counted as\n"
               "skipped) instead of running the file again");
  app.add_option("--shard", w.shard,
                 "with -d, take only share K of N of the inputs, chosen by a hash of each\n"
                 "path below the INPUT given: N runs with K = 1..N, on any machines, take\n"
                 "every file once")
      ->type_name("K/N");
  app.add_flag("--ascii", o.ascii, "write PLY outputs as ASCII instead of binary");
  app.add_option("--json", o.json, "write the summary as JSON (- for standard output)")
      ->type_name("FILE");
  app.add_option("--png", o.png, "render the strips, each in its own colour, to a PNG picture")
      ->type_name("FILE");
  app.add_option("--size", w.size, "size of the picture (default 1024x768)")->type_name("WxH");
  // --check alone gives "plain", --check=strict "strict".
  app.add_flag("--check{plain}", w.check,
               "verify that the strips hold every triangle once, with its winding\n"
               "wherever the input is consistently oriented (exit 1 otherwise);\n"
               "--check=strict: the winding everywhere, exit 1 also for a turn at an\n"
               "edge that the input orients inconsistently");
  app.add_flag("--compare", o.compare,
               "add meshoptimizer's vertex-cache-optimised triangle list to the\n"
               "cache figures (ACMR, ATVR) of the input order and the strips");
  app.add_option("--method", w.method,
                 "RN, LNRN, LS, LNLN or LNLS for this run; cache for strips grown for a\n"
                 "vertex cache (see --cache-size); best runs all five and keeps the result\n"
                 "with the smallest index buffer (see --best-by)")
      ->type_name("NAME");
  app.add_option("--cache-size", w.cache_size,
                 "the FIFO vertex cache's entries, 3 to 256 (default 16), that --method\n"
                 "cache grows strips for and --best-by acmr ranks by")
      ->type_name("N");
  app.add_flag("--keep-strips", w.keep, "keep the strips that INPUT already has (this run only)");
  app.add_flag("--force", w.force, "build new strips even when INPUT has some (this run only)");
  app.add_option("--module", o.module, kModuleHelp)->type_name("PATH");
  app.add_flag("--no-gui", o.no_gui, "keep the module from opening windows");
  app.add_flag("-q,--quiet", o.quiet, "print no summary");
  AddIndexBufferOptions(app, o, w);
  return app;
}

// no_gui_help: how the command takes --no-gui, or empty to leave it out of the help.
CLI::App& ModuleParser(CLI::App& app, const std::string& usage, const std::string& about,
                       const std::string& no_gui_help, ModuleOptions& o) {
  Prepare(app, "Usage: orvu " + usage + "\n" + about);
  app.add_option("--module", o.module, kModuleHelp)->type_name("PATH");
  // An empty help text moves --no-gui into the hidden group; it still parses, so the command
  // itself can react to it. "Options" is the group CLI11 uses by default.
  app.add_flag("--no-gui", o.no_gui, no_gui_help)->group(no_gui_help.empty() ? "" : "Options");
  return app;
}

const char* const kSetupAbout =
    "Shows the module's setup dialog, preset from the kept settings, and keeps what is\n"
    "confirmed with OK for later runs, in $XDG_CONFIG_HOME/orvu/ (default ~/.config/orvu/).\n"
    "It needs a window system: without an X display it fails (exit 1), and it refuses\n"
    "--no-gui.\n";
const char* const kAboutAbout = "Prints the module's about text.\n";

// Adds the help flag just as Parse does, so that the printed text lists it last, but parses
// nothing.
std::string HelpOf(CLI::App& app) {
  app.set_help_flag("-h,--help", "print this text");
  return app.help();
}

// Splits at the first lower-case x and wants both halves to be whole numbers: "800x600" gives 800
// and 600, while "640x480x2" fails because its second half is "480x2".
void ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  auto number = [&](std::string_view s, int& v) {
    // from_chars stops quietly at the first character that is no digit, hence the comparison of
    // end with the end of the piece. An empty piece comes back as an error, and a negative number
    // falls to the range test.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= 16 && v <= 8192;
  };
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x), width) ||
      !number(std::string_view(text).substr(x + 1), height)) {
    throw UsageError{"--size wants WIDTHxHEIGHT, each from 16 to 8192, not \"" + text + "\""};
  }
}

// Needs cache_strips and best_by_acmr already set, so it has to follow both the --method words and
// CheckIndexBufferOptions.
void ParseCacheSize(const std::string& text, RunOptions& o) {
  if (!o.cache_strips && !o.best_by_acmr) {
    throw UsageError{"--cache-size goes with --method cache or --best-by acmr"};
  }
  // Being unsigned, v makes from_chars reject a minus sign outright instead of reading a negative
  // number.
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 3 || v > 256) {
    throw UsageError{"--cache-size wants a number from 3 to 256, not \"" + text + "\""};
  }
  o.cache_size = v;
}

// A named file goes by its extension even when --to is given; --to counts for "-" alone. What is
// returned has passed CanWrite, so callers need not test it again.
MeshFormat OutputFormat(const std::string& path, std::optional<MeshFormat> to) {
  const std::optional<MeshFormat> f = path == "-" ? to : FormatNamed(Extension(path));
  if (f && CanWrite(*f)) return *f;
  if (path == "-")
    throw UsageError{"-o - needs --to " + FormatNames(true, " or --to ", " or --to ")};
  throw UsageError{"cannot tell the format of " + path + ": orvu writes ." +
                   FormatNames(true, " and .", " and .")};
}

// A whole number from 1 to most; nothing else, no sign, no spaces.
std::optional<int> Count(std::string_view text, int most) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The empty test comes first because text[0] may not be read from an empty view. The signs are
  // tested by hand since from_chars accepts a leading minus for an int.
  if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() ||
      end != text.data() + text.size() || v < 1 || v > most)
    return std::nullopt;
  return v;
}

// Words that were not given leave the defaults alone, so jobs stays 0, which stands for one
// process per processor.
void ParseBatchWords(RunOptions& o, const RunWords& w) {
  if (!w.jobs.empty()) {
    const std::optional<int> jobs = Count(w.jobs, 4096);
    if (!jobs)
      throw UsageError{"--jobs wants a number of processes, 1 or more, not \"" + w.jobs + "\""};
    o.jobs = *jobs;
  }
  if (!w.shard.empty()) {
    const std::size_t slash = w.shard.find('/');
    // N is read before K because it is K's upper limit: "3/8" gives 3 of 8, "9/8" fails on K, and
    // "2/4/8" fails on N, whose text is "4/8". The substr temporaries live until Count has
    // returned a plain number.
    const std::optional<int> count =
        slash == std::string::npos ? std::nullopt : Count(w.shard.substr(slash + 1), 1 << 20);
    const std::optional<int> index = count ? Count(w.shard.substr(0, slash), *count) : std::nullopt;
    // This one test covers a missing slash, a bad N and a bad K, because index stays empty in all
    // three cases; past it, count holds a value too.
    if (!index)
      throw UsageError{"--shard wants K/N, whole numbers with 1 <= K <= N, not \"" + w.shard +
                       "\""};
    o.shard = {*index, *count};
  }
}

// Tests the raw words for --jobs, --shard and --size, since the parsed fields have defaults and
// cannot tell whether the option was given.
void CheckBatch(const RunOptions& o, const RunWords& w) {
  if (o.recursive && o.out_dir.empty()) throw UsageError{"-r goes with -d DIR"};
  if (!w.jobs.empty() && o.out_dir.empty()) throw UsageError{"--jobs goes with -d DIR"};
  if (o.skip_existing && o.out_dir.empty()) throw UsageError{"--skip-existing goes with -d DIR"};
  if (!w.shard.empty() && o.out_dir.empty()) throw UsageError{"--shard goes with -d DIR"};
  // Above this line are options that need -d, below it those that clash with it.
  if (o.out_dir.empty()) return;
  for (const std::string& input : o.inputs) {
    if (input == "-") throw UsageError{"-d reads files and folders, not standard input"};
  }
  if (!w.from.empty())
    throw UsageError{"-d tells each file's format by its extension: leave out --from"};
  if (!w.outputs.empty()) throw UsageError{"-d names the outputs itself: leave out -o"};
  if (!o.png.empty() || !w.size.empty())
    throw UsageError{"--png and --size are for one input, not -d"};
}

}  // namespace

RunOptions ParseRun(const std::vector<std::string>& args, bool& help) {
  RunOptions o;
  RunWords w;
  CLI::App app;
  // RunParser runs first and binds o and w, then Parse fills them. When help is asked for, o goes
  // back unchecked, so callers must look at help before using it.
  help = Parse(RunParser(app, o, w), args);
  if (help) return o;
  bool names_only = false;  // after "--" every argument is an input
  // These are the words the parser could not place. One that starts with a dash and is longer than
  // that dash counts as an unknown option, while "-" alone is taken as an input, meaning standard
  // input.
  for (const std::string& extra : app.remaining()) {
    if (!names_only && extra == "--") {
      names_only = true;
    } else if (!names_only && extra.size() > 1 && extra[0] == '-') {
      throw UsageError{"unknown option " + extra};
    } else {
      o.inputs.push_back(extra);
    }
  }
  if (o.inputs.empty()) throw UsageError{"no input file"};
  if (o.out_dir.empty() && o.inputs.size() > 1)
    throw UsageError{"more than one input file: " + o.inputs[1]};
  o.input = o.inputs.front();
  if (w.force && w.keep) throw UsageError{"--keep-strips and --force exclude each other"};
  if (!w.check.empty() && w.check != "plain" && w.check != "strict") {
    throw UsageError{"--check takes no value but strict, not " + w.check};
  }
  o.check = !w.check.empty();
  o.check_strict = w.check == "strict";
  // Three outcomes: --force stores true, --keep-strips stores false, and with neither the optional
  // stays empty, so that the kept settings or the module's default can apply.
  if (w.force || w.keep) o.force = w.force;
  if (!w.size.empty()) ParseSize(w.size, o.width, o.height);
  if (!w.from.empty()) {
    o.from = FormatNamed(w.from);
    if (!o.from) throw UsageError{"--from wants " + FormatList(false)};
  }
  ParseBatchWords(o, w);
  CheckBatch(o, w);
  // o.to has to be settled before the outputs are walked, because OutputFormat needs it for "-o
  // -".
  if (!w.to.empty()) {
    o.to = FormatNamed(w.to);
    if (!o.to || !CanWrite(*o.to))
      throw UsageError{"--to wants " + FormatNames(true, " or ", " or ") + ", not " + w.to};
  } else if (!o.out_dir.empty()) {
    // The PLY default is for batches only. Without -d, o.to stays empty, which is how OutputFormat
    // notices that "-o -" came without --to.
    o.to = MeshFormat::kPly;
  }
  // With an error_code, is_directory returns false for a path it cannot examine instead of
  // throwing. The test comes before the format lookup so that a folder gets the hint about -d
  // rather than a complaint about its extension.
  std::error_code ec;
  if (o.out_dir.empty() && o.input != "-" && std::filesystem::is_directory(o.input, ec)) {
    throw UsageError{o.input + " is a folder: orvu run FOLDER -d DIR runs on the mesh files in it"};
  }
  // In a batch o.from stays empty, since each file's own extension decides there.
  if (!o.from && o.out_dir.empty()) {
    if (o.input == "-") throw UsageError{"reading standard input needs --from FORMAT"};
    o.from = FormatNamed(Extension(o.input));
    if (!o.from) {
      throw UsageError{"cannot tell the format of " + o.input + " (use --from " +
                       FormatList(false) + ")"};
    }
  }
  // Counts the JSON summary and each "-o -" together, as two results in one stream could not be
  // told apart: "--json - -o - --to ply" counts 2 and is refused.
  int to_stdout = o.json == "-" ? 1 : 0;
  for (const std::string& path : w.outputs) {
    o.outputs.push_back({path, OutputFormat(path, o.to)});
    if (path == "-") ++to_stdout;
  }
  if (to_stdout > 1) throw UsageError{"only one result can go to standard output"};
  // --to ply counts by itself only with -d, where it names the format of the outputs; for a single
  // input a PLY entry in o.outputs is needed.
  bool ply = o.to == MeshFormat::kPly && !o.out_dir.empty();
  for (const Output& out : o.outputs) ply = ply || out.format == MeshFormat::kPly;
  if (o.ascii && !ply) throw UsageError{"--ascii is for PLY outputs, and no output is PLY"};
  CheckIndexBufferOptions(o, w);
  // best and cache are taken out, in either case of letters, before MethodIndex is asked. They set
  // flags of their own, and o.method remains empty with them and also when --method is not given.
  if (strcasecmp(w.method.c_str(), "best") == 0) {
    o.best = true;
  } else if (strcasecmp(w.method.c_str(), "cache") == 0) {
    o.cache_strips = true;
  } else if (!w.method.empty()) {
    const std::int32_t method = MethodIndex(w.method);
    if (method < 0) {
      throw UsageError{"unknown method " + w.method + " (RN, LNRN, LS, LNLN, LNLS, cache or best)"};
    }
    o.method = method;
  }
  // Comes after the method and the index buffer options, whose flags decide whether a cache size
  // means anything for this run.
  if (!w.cache_size.empty()) ParseCacheSize(w.cache_size, o);
  if (o.cache_strips && w.keep) {
    throw UsageError{"--method cache always builds new strips: leave out --keep-strips"};
  }
  return o;
}

// The usage and help texts are empty because this parser is never printed: a help request only
// sets help, and SetupHelp and AboutHelp build the text. These commands take no positional
// arguments, so a leftover word of either kind is an error.
ModuleOptions ParseModuleOnly(const std::vector<std::string>& args, bool& help) {
  ModuleOptions o;
  CLI::App app;
  help = Parse(ModuleParser(app, "", "", "", o), args);
  if (!help && !app.remaining().empty())
    throw UsageError{"unknown argument " + app.remaining().front()};
  return o;
}

// Written out by hand, unlike the commands' own helps, so a new command or a changed exit status
// has to be entered here too. The statuses are those of the kExit constants.
std::string MainHelp() {
  return "Usage: orvu COMMAND [OPTIONS]\n"
         "Loads a module library the way the Orvu host does and runs it on mesh files.\n"
         "\n"
         "Commands:\n"
         "  run INPUT       run the module on a mesh file, or with -d on many (orvu help run)\n"
         "  setup           show the module's setup dialog and keep the settings for later runs\n"
         "  about           print the module's about text\n"
         "  help [COMMAND]  print this text, or the options of COMMAND\n"
         "\n"
         "Options:\n"
         "  -h, --help      print this text\n"
         "  -V, --version   print the versions of orvu, the module and the C library\n"
         "\n"
         "Exit status: 0 success, 1 failure, 2 wrong usage.\n";
}

// LINTAVOR_PROJECT_VERSION must be a string literal, because it is joined to its neighbours by
// placing them side by side; the + operators work through the std::string in the middle.
std::string VersionText() {
  return "orvu " LINTAVOR_PROJECT_VERSION
         "\n"
         "module: " +
         std::string(lintavor::VersionLine) +
         "\n"
         "C library: liblintavor " LINTAVOR_PROJECT_VERSION "\n";
}

// The option structs are only there for the parser to bind to and are dropped with it. An option
// added to RunParser shows up in this text without further work.
std::string RunHelp() {
  RunOptions o;
  RunWords w;
  CLI::App app;
  return HelpOf(RunParser(app, o, w));
}

// The empty argument before o leaves --no-gui out of the list, as setup refuses it.
std::string SetupHelp() {
  ModuleOptions o;
  CLI::App app;
  return HelpOf(ModuleParser(app, "setup [--module PATH]", kSetupAbout, "", o));
}

std::string AboutHelp() {
  ModuleOptions o;
  CLI::App app;
  return HelpOf(ModuleParser(app, "about [--module PATH] [--no-gui]", kAboutAbout,
                             "keep the module from opening windows (the about text needs none)",
                             o));
}

}  // namespace orvu
