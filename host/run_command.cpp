#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/methods.h"
#include "host/cache_stats.h"
#include "host/cache_strips.h"
#include "host/check.h"
#include "host/cli.h"
#include "host/commands.h"
#include "host/error.h"
#include "host/mesh_files.h"
#include "host/module_run.h"
#include "host/orientation.h"
#include "host/render/picture_plugin.h"
#include "host/render/png_writer.h"
#include "host/report.h"
#include "host/staged_files.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock cannot jump when the system time is changed, so a duration is never negative.
double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The module runs without a display: it reads no environment, so orvu hides it from the
// whole process before the library is loaded.
void HideDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

// RunOnce passes the record on and reports the text; RunBest takes just the force flag and writes
// a text of its own.
struct RunSettings {
  std::optional<SetupRecord> record;  // none: a null block, the module's default
  std::string text;
};

std::string Describe(const SetupRecord& r) {
  return MethodName(RecordMethod(r)) + (RecordForce(r) ? ", force" : ", keep strips");
}

// The kept block, unless the command line builds one for this run only.
RunSettings ChooseSettings(const RunOptions& o, const std::string& module_name) {
  const std::optional<SetupRecord> kept = LoadKeptSetup(module_name);
  if (!o.method && !o.best && !o.force) {
    if (kept) return {kept, Describe(*kept) + " (kept by orvu setup)"};
    return {std::nullopt, "module default (no kept setup)"};
  }
  const bool force = o.force ? *o.force : (kept ? RecordForce(*kept) : true);
  const std::int32_t method =
      o.method ? *o.method : (kept ? RecordMethod(*kept) : lintavor::kDefaultMethod);
  const SetupRecord r = MakeRecord(force, method);
  return {r, Describe(r) + " (this run)"};
}

struct Result {
  std::vector<Mesh> meshes;  // one per input mesh
  RunReport report;
  bool stands_for_input = false;  // meshes[0] holds what input.meshes[0], left empty, held
};

// The input mesh i as read, which the result may stand for.
const Mesh& InputMesh(const MeshInput& input, const Result& result, std::size_t i) {
  return result.stands_for_input ? result.meshes[i] : input.meshes[i];
}

// Adds one mesh's figures to the totals. Without labels there is no line per part; with them,
// labels must have an entry for every mesh.
void AddPart(RunReport& report, const std::vector<std::string>& labels, std::size_t i,
             const StripStats& stats, std::int32_t best) {
  AddStats(report.stats, stats);
  if (!labels.empty()) report.parts.push_back({labels[i], stats, best});
}

// A file of one mesh moves into the module's run, so that a large mesh is held once while
// the module runs; the result then mostly stands for it.
void RunOnce(const LoadedModule& module, const RunSettings& settings, MeshInput& input,
             Result& out) {
  for (std::size_t i = 0; i < input.meshes.size(); ++i) {
    const auto start = Clock::now();
    if (input.meshes.size() == 1) {
      MovedRun run = RunModuleOnMoved(module, settings.record, input.meshes[i]);
      out.meshes.push_back(std::move(run.output));
      out.stands_for_input = run.stands_for_input;
    } else {
      out.meshes.push_back(RunModule(module, settings.record, input.meshes[i]));
    }
    out.report.module_ms += MillisecondsSince(start);
    AddPart(out.report, input.labels, i, MeasureStrips(out.meshes.back()), -1);
  }
  out.report.settings = settings.text;
}

// The cache strips of each mesh, made in orvu from the C library's engine: the module
// has no such method.
void RunCache(unsigned cache_size, const MeshInput& input, Result& out) {
  for (std::size_t i = 0; i < input.meshes.size(); ++i) {
    const auto start = Clock::now();
    out.meshes.push_back(MakeCacheStripMesh(input.meshes[i], cache_size));
    out.report.module_ms += MillisecondsSince(start);
    AddPart(out.report, input.labels, i, MeasureStrips(out.meshes.back()), -1);
  }
  out.report.settings =
      "cache strips for a " + std::to_string(cache_size) + "-entry FIFO (this run)";
}

// Whether a trial's strips beat the best so far: fewer indices of the chosen form, or with
// by_acmr a lower ACMR, fewer indices of that form breaking a tie.
bool Better(const StripStats& stats, double acmr, const StripStats& best_stats, double best_acmr,
            IndexForm form, bool by_acmr) {
  if (by_acmr && acmr != best_acmr) return acmr < best_acmr;
  return IndexCount(stats, form) < IndexCount(best_stats, form);
}

// All five methods with the force flag of the settings, on each mesh, and with --best-by
// acmr the cache strips too; keeps the smallest count of the chosen index buffer form, or
// the lowest ACMR for the cache size.
void RunBest(const LoadedModule& module, const RunSettings& settings, const RunOptions& o,
             const MeshInput& input, Result& out) {
  const bool force = RecordForce(*settings.record);
  const IndexForm best_by = o.best_by;
  RunReport& report = out.report;
  report.best_by = best_by;
  report.best_by_acmr = o.best_by_acmr;
  const std::int32_t entrants = o.best_by_acmr ? kCacheStripsId + 1 : lintavor::kMethodCount;
  for (std::int32_t m = 0; m < entrants; ++m) report.trials.push_back({m, {}, 0, 0});
  for (std::size_t i = 0; i < input.meshes.size(); ++i) {
    Mesh best;
    StripStats best_stats;
    double best_acmr = 0;
    std::int32_t best_method = -1;
    for (std::int32_t m = 0; m < entrants; ++m) {
      const auto start = Clock::now();
      Mesh mesh = m == kCacheStripsId ? MakeCacheStripMesh(input.meshes[i], o.cache_size)
                                      : RunModule(module, MakeRecord(force, m), input.meshes[i]);
      const double ms = MillisecondsSince(start);
      const StripStats stats = MeasureStrips(mesh);
      const double acmr = o.best_by_acmr ? StripsAcmr(mesh, o.cache_size) : 0;
      MethodTrial& trial = report.trials[static_cast<std::size_t>(m)];
      // A trial's ACMR over several meshes: weighted by their triangles, as drawn in turn.
      trial.acmr += acmr * static_cast<double>(stats.triangles);
      AddStats(trial.stats, stats);
      trial.module_ms += ms;
      report.module_ms += ms;
      if (best_method < 0 || Better(stats, acmr, best_stats, best_acmr, best_by, o.best_by_acmr)) {
        best_method = m;
        best_stats = stats;
        best_acmr = acmr;
        best = std::move(mesh);
      }
    }
    out.meshes.push_back(std::move(best));
    AddPart(report, input.labels, i, best_stats, best_method);
    // One mesh names its method; with several, each primitive's line does.
    if (input.meshes.size() == 1) report.best = best_method;
  }
  for (MethodTrial& t : report.trials) {
    if (t.stats.triangles > 0) t.acmr /= static_cast<double>(t.stats.triangles);
  }
  const std::string kept =
      input.meshes.size() == 1 ? OutputName(report.best) + ", " : "per primitive, ";
  const std::string by =
      o.best_by_acmr ? "best of six by ACMR for a " + std::to_string(o.cache_size) + "-entry FIFO ("
                     : "best of five by " + std::string(IndexFormName(best_by)) + " indices (";
  report.settings = by + kept + (force ? "force)" : "keep strips)");
}

// Whether an output after the first `done` still reads the meshes' triangles: PLY and OBJ
// write them and the picture shades by them; glTF writes the strips alone.
bool TrianglesStillRead(const RunOptions& o, std::size_t done) {
  if (!o.png.empty()) return true;
  for (std::size_t k = done; k < o.outputs.size(); ++k) {
    if (!IsGltf(o.outputs[k].format)) return true;
  }
  return false;
}

// The triangles go once nothing reads them any more (the cache figures and the check have
// run), so that a glTF output is written beside the strips and vertices only.
void ReleaseTriangles(MeshInput& input, Result& result) {
  for (Mesh& m : input.meshes) m.triangles = std::vector<TTriangle>();
  for (Mesh& m : result.meshes) m.triangles = std::vector<TTriangle>();
}

// Every output is complete before any lands, so that a run that fails writes nothing.
void WriteResults(const RunOptions& o, MeshInput& input, Result& result, RunReport& report) {
  const auto start = Clock::now();
  StagedFiles files;
  for (std::size_t k = 0; k < o.outputs.size(); ++k) {
    const Output& out = o.outputs[k];
    if (!TrianglesStillRead(o, k)) ReleaseTriangles(input, result);
    const EncodeOptions options{o.ascii,         o.strip_colors, out.path, o.allow_8bit_indices,
                                o.always_strips, o.compress};
    std::vector<meshio::GltfSideFile> side;
    meshio::GltfWritten written;
    files.Add(out.path, EncodeResults(input, result.meshes, out.format, options, report.notes, side,
                                      &written));
    if (IsGltf(out.format)) {
      report.written_indices = written.indices;
      report.kept_lists = static_cast<std::int64_t>(written.lists.size());
      for (PartReport& part : report.parts) part.list_entries = 0;
      for (const meshio::GltfKeptList& list : written.lists) {
        if (list.primitive >= report.parts.size()) continue;
        report.parts[list.primitive].list_entries = list.entries;
        report.parts[list.primitive].list_indexed = list.indexed;
        report.parts[list.primitive].list_mode = list.mode;
      }
    }
    // A .gltf's buffer file and images, beside it.
    for (const meshio::GltfSideFile& f : side) {
      const std::filesystem::path path = std::filesystem::path(out.path).parent_path() / f.path;
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
      files.Add(path.string(), f.bytes);
      report.written.push_back(path.string());
    }
    report.written.push_back(out.path == "-" ? "standard output" : out.path);
  }
  if (!o.png.empty()) {
    const Mesh all = result.meshes.size() == 1 ? Mesh() : CombineMeshes(result.meshes);
    const Mesh& shown = result.meshes.size() == 1 ? result.meshes[0] : all;
    files.Add(o.png, EncodePng(DrawPicture(shown, o.width, o.height)));
    report.written.push_back(o.png);
  }
  if (!o.json.empty() && o.json != "-") report.written.push_back(o.json);
  report.write_ms = MillisecondsSince(start);
  if (!o.json.empty()) files.Add(o.json, SummaryJson(report));
  files.Commit();
}

// Before any work, as a batch does: an output that would replace the input is refused,
// and the folders of the outputs are made.
void PrepareOutputs(const RunOptions& o) {
  std::vector<std::string> paths;
  for (const Output& out : o.outputs) paths.push_back(out.path);
  paths.push_back(o.png);
  paths.push_back(o.json);
  struct stat input {};
  const bool file_input = o.input != "-" && ::stat(o.input.c_str(), &input) == 0;
  for (const std::string& path : paths) {
    if (path.empty() || path == "-") continue;
    const std::filesystem::path target = LinkTarget(path);
    struct stat st {};
    if (file_input && ::stat(target.c_str(), &st) == 0 && st.st_dev == input.st_dev &&
        st.st_ino == input.st_ino) {
      throw Error("the output " + path + " would replace the input " + o.input);
    }
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) throw Error(path + ": cannot make its folder: " + ec.message());
  }
}

// A glTF file with nothing to stripify passes through to glTF only: a PLY or OBJ of it
// would hold nothing of the file.
void RefuseEmptyOutputs(const RunOptions& o) {
  for (const Output& out : o.outputs) {
    if (IsGltf(out.format)) continue;
    throw Error((o.input == "-" ? std::string("standard input") : o.input) +
                ": no mesh primitive of triangles to read, so a " + FormatName(out.format) +
                " output would hold nothing; a .gltf or .glb output takes the file through as "
                "it is");
  }
}

int Run(const RunOptions& o) {
  PrepareOutputs(o);
  if (o.no_gui) HideDisplay();
  const LoadedModule module = LoadModule(o.module.empty() ? DefaultModulePath() : o.module);
  const RunSettings settings = ChooseSettings(o, module.name);

  const auto read_start = Clock::now();
  MeshInput input = ReadMeshInput(o.input, *o.from);
  if (input.gltf && input.meshes.empty()) RefuseEmptyOutputs(o);
  Result result;
  RunReport& report = result.report;
  report.read_ms = MillisecondsSince(read_start);
  report.index_buffer = o.index_buffer;
  std::vector<std::vector<std::uint64_t>> inconsistent_edges;
  for (const Mesh& m : input.meshes) {
    inconsistent_edges.push_back(InconsistentEdges(m));
    report.inconsistent_edges += static_cast<std::int64_t>(inconsistent_edges.back().size());
    report.input_normals = report.input_normals || !m.normals.empty();
    report.input_strips += static_cast<std::int64_t>(m.strips.size());
  }

  if (o.best) {
    RunBest(module, settings, o, input, result);
  } else if (o.cache_strips) {
    RunCache(o.cache_size, input, result);
  } else {
    RunOnce(module, settings, input, result);
  }
  report.input = o.input == "-" ? "standard input" : o.input;
  report.format = *o.from;
  if (input.gltf) {
    report.decoded = input.gltf->decoded;
    report.skipped = input.gltf->skipped;
  }
  report.notes.insert(report.notes.end(), input.notes.begin(), input.notes.end());
  // As a pipeline tool does: a file with nothing to stripify goes on as it was.
  if (input.gltf && input.meshes.empty())
    report.notes.push_back(
        "nothing to stripify: the file has no primitive of triangles, so it is "
        "written through as it was");
  report.module = module.name;
  const auto cache_start = Clock::now();
  // A glTF file's primitives are measured as one mesh, each drawn after the other.
  if (input.meshes.size() == 1) {
    report.cache = MeasureCaches(InputMesh(input, result, 0), result.meshes[0], o.compare);
  } else {
    report.cache =
        MeasureCaches(CombineMeshes(input.meshes), CombineMeshes(result.meshes), o.compare);
  }
  if (o.cache_strips || (o.best && o.best_by_acmr)) {
    report.cache_size = o.cache_size;
    report.acmr = StripsAcmr(
        input.meshes.size() == 1 ? result.meshes[0] : CombineMeshes(result.meshes), o.cache_size);
  }
  report.cache_ms = MillisecondsSince(cache_start);

  if (o.check) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < input.meshes.size(); ++i) {
      const CheckResult check =
          CheckStrips(InputMesh(input, result, i), result.meshes[i], inconsistent_edges[i]);
      const std::string where = input.labels.empty() ? "" : input.labels[i] + ": ";
      if (!check.ok) throw Error("check failed: " + where + check.mismatch);
      if (o.check_strict && check.winding_flips > 0) {
        throw Error(
            "check failed (strict): " + where + "the winding turns " +
            std::to_string(check.winding_flips) +
            " time(s) at inconsistently oriented input edges; the first: " + check.first_flip);
      }
      report.degenerate += check.degenerate;
      if (report.first_flip.empty() && check.winding_flips > 0)
        report.first_flip = where + check.first_flip;
      report.winding_flips += check.winding_flips;
    }
    report.check_ms = MillisecondsSince(start);
    report.checked = true;
  }
  WriteResults(o, input, result, report);
  if (!o.quiet) {
    bool data_on_stdout = o.json == "-";
    for (const Output& out : o.outputs) data_on_stdout = data_on_stdout || out.path == "-";
    std::fputs(SummaryText(report).c_str(), data_on_stdout ? stderr : stdout);
  }
  return kExitOk;
}

}  // namespace

// A request for help ends the command before any module is loaded or file read.
int RunCommand(const std::vector<std::string>& args) {
  bool help = false;
  const RunOptions o = ParseRun(args, help);
  if (help) {
    std::fputs(RunHelp().c_str(), stdout);
    return kExitOk;
  }
  if (!o.out_dir.empty()) return BatchCommand(o);
  return Run(o);
}

}  // namespace orvu
