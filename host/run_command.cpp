#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/methods.h"
#include "host/check.h"
#include "host/cli.h"
#include "host/commands.h"
#include "host/error.h"
#include "host/io/file_io.h"
#include "host/mesh_files.h"
#include "host/module_run.h"
#include "host/orientation.h"
#include "host/render/png_writer.h"
#include "host/render/strip_renderer.h"
#include "host/report.h"

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The module runs without a display: it reads no environment, so orvu hides it from the
// whole process before the library is loaded.
void HideDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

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
  if (o.method.empty() && !o.force) {
    if (kept) return {kept, Describe(*kept) + " (kept by orvu setup)"};
    return {std::nullopt, "module default (no kept setup)"};
  }
  const bool force = o.force ? *o.force : (kept ? RecordForce(*kept) : true);
  const std::int32_t method =
      o.method.empty() || o.method == "best" ? (kept ? RecordMethod(*kept) : lintavor::kDefaultMethod) : MethodIndex(o.method);
  const SetupRecord r = MakeRecord(force, method);
  return {r, Describe(r) + " (this run)"};
}

struct Result {
  Mesh mesh;
  RunReport report;
};

void RunOnce(const LoadedModule& module, const RunSettings& settings, const Mesh& input, Result& out) {
  const auto start = Clock::now();
  out.mesh = RunModule(module, settings.record, input);
  out.report.module_ms = MillisecondsSince(start);
  out.report.settings = settings.text;
  out.report.stats = MeasureStrips(out.mesh);
}

// All five methods with the force flag of the settings; keeps the fewest strip indices.
void RunBest(const LoadedModule& module, const RunSettings& settings, const Mesh& input, Result& out) {
  const bool force = RecordForce(*settings.record);
  Mesh best;
  for (std::int32_t m = 0; m < lintavor::kMethodCount; ++m) {
    const auto start = Clock::now();
    Mesh mesh = RunModule(module, MakeRecord(force, m), input);
    MethodTrial trial{m, MeasureStrips(mesh), MillisecondsSince(start)};
    out.report.module_ms += trial.module_ms;
    if (out.report.best < 0 || trial.stats.strip_indices < out.report.stats.strip_indices) {
      out.report.best = m;
      out.report.stats = trial.stats;
      best = std::move(mesh);
    }
    out.report.trials.push_back(trial);
  }
  out.mesh = std::move(best);
  out.report.settings = "best of five (" + MethodName(out.report.best) + (force ? ", force)" : ", keep strips)");
}

// Every output is complete before any lands, so that a run that fails writes nothing.
void WriteResults(const RunOptions& o, const Result& result, RunReport& report) {
  const auto start = Clock::now();
  StagedFiles files;
  for (const Output& out : o.outputs) {
    files.Add(out.path, EncodeMesh(result.mesh, *FormatNamed(out.format), o.ascii));
    report.written.push_back(out.path == "-" ? "standard output" : out.path);
  }
  if (!o.png.empty()) {
    files.Add(o.png, EncodePng(RenderStrips(result.mesh, o.width, o.height)));
    report.written.push_back(o.png);
  }
  if (!o.json.empty() && o.json != "-") report.written.push_back(o.json);
  report.write_ms = MillisecondsSince(start);
  if (!o.json.empty()) files.Add(o.json, SummaryJson(report));
  files.Commit();
}

int Run(const RunOptions& o) {
  if (o.no_gui) HideDisplay();
  const LoadedModule module = LoadModule(o.module.empty() ? DefaultModulePath() : o.module);
  const RunSettings settings = ChooseSettings(o, module.name);

  const auto read_start = Clock::now();
  const Mesh input = ReadMeshFile(o.input, *FormatNamed(o.from));
  Result result;
  RunReport& report = result.report;
  report.read_ms = MillisecondsSince(read_start);
  const std::vector<std::uint64_t> inconsistent_edges = InconsistentEdges(input);
  report.inconsistent_edges = static_cast<std::int64_t>(inconsistent_edges.size());

  if (o.method == "best") {
    RunBest(module, settings, input, result);
  } else {
    RunOnce(module, settings, input, result);
  }
  report.input = o.input == "-" ? "standard input" : o.input;
  report.format = FormatName(*FormatNamed(o.from));
  report.input_normals = !input.normals.empty();
  report.input_strips = static_cast<std::int64_t>(input.strips.size());
  report.module = module.name;
  const auto cache_start = Clock::now();
  report.cache = MeasureCaches(input, result.mesh, o.compare);
  report.cache_ms = MillisecondsSince(cache_start);

  if (o.check) {
    const auto start = Clock::now();
    const CheckResult check = CheckStrips(input, result.mesh, inconsistent_edges);
    report.check_ms = MillisecondsSince(start);
    if (!check.ok) throw Error("check failed: " + check.mismatch);
    if (o.check_strict && check.winding_flips > 0) {
      throw Error("check failed (strict): the winding turns " + std::to_string(check.winding_flips) +
                  " time(s) at inconsistently oriented input edges; the first: " + check.first_flip);
    }
    report.checked = true;
    report.degenerate = check.degenerate;
    report.winding_flips = check.winding_flips;
    report.first_flip = check.first_flip;
  }
  WriteResults(o, result, report);
  if (!o.quiet) {
    bool data_on_stdout = o.json == "-";
    for (const Output& out : o.outputs) data_on_stdout = data_on_stdout || out.path == "-";
    std::fputs(SummaryText(report).c_str(), data_on_stdout ? stderr : stdout);
  }
  return kExitOk;
}

}  // namespace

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
