/*
 * Converts a batch of mesh files by starting this same program once per file and reports on them
 * together. BatchCommand plans the items, keeps those of its shard and gives each a row at the
 * same index; refused and skipped items are settled at once, the others become worker commands. As
 * each worker ends, Finish turns its exit status and JSON summary into the row. The table, the
 * JSON report and the exit status are made from the rows after RunWorkers returns. Signals are
 * deferred at the start, and a pending one ends the program only after the reports are out.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "host/batch_plan.h"
#include "host/batch_shard.h"
#include "host/commands.h"
#include "host/error.h"
#include "host/interrupt.h"
#include "host/mesh_files.h"
#include "host/module_loader.h"
#include "host/progress.h"
#include "host/settings.h"
#include "host/staged_files.h"
#include "host/summary_keys.h"
#include "host/worker_processes.h"

namespace orvu {
namespace {

namespace key = summary_key;

// kInterrupted: a signal came before the file was done.
enum class Status { kFailed, kOk, kSkipped, kInterrupted };

// As the table and the JSON name it.
const char* StatusName(Status s) {
  // There is no default case, so a compiler can warn when a new status is left out. A failed row
  // leaves the switch and reaches the return below, which gives every path a value.
  switch (s) {
    case Status::kOk:
      return "ok";
    case Status::kSkipped:
      return "skipped";
    case Status::kInterrupted:
      return "interrupted";
    case Status::kFailed:
      break;
  }
  return "failed";
}

// What a batch's rows add up to.
struct Tally {
  std::size_t ok = 0, skipped = 0, failed = 0, interrupted = 0;
  // Adds up the ok rows only.
  std::int64_t triangles = 0;
};

struct Row {
  // Starting as failed lets a refused item be recorded by setting its error alone.
  Status status = Status::kFailed;
  std::string error;
  double seconds = 0;
  nlohmann::ordered_json summary;  // the worker's own, when it ran
};

std::string SelfPath() {
  std::error_code ec;
  // On Linux this link names the running executable, so the workers are the same program whatever
  // the working directory or the PATH.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Error("cannot find orvu's own program to start its workers: " + ec.message());
  return self.string();
}

// The worker's command line: this run's options for one file, its summary as JSON on its
// standard output. "--" keeps an input that starts with a dash a file name.
std::vector<std::string> WorkerCommand(const std::string& self, const RunOptions& o,
                                       const BatchItem& item) {
  // Every option that affects a file's result has to be passed on here, or a batch would convert
  // differently from a single run. The summary goes to the worker's standard output, where Finish
  // reads it.
  std::vector<std::string> c = {self,
                                "run",
                                "--output=" + item.output,
                                "--json",
                                "-",
                                "--quiet",
                                "--module=" + (o.module.empty() ? DefaultModulePath() : o.module)};
  if (o.best) c.emplace_back("--method=best");
  if (o.method) c.push_back("--method=" + MethodName(*o.method));
  if (o.cache_strips) c.emplace_back("--method=cache");
  // The cache size is sent only when it matters, for cache strips or when the best method is
  // chosen by ACMR.
  if (o.cache_strips || o.best_by_acmr) c.push_back("--cache-size=" + std::to_string(o.cache_size));
  // Unset sends neither flag and leaves the choice to the worker; false is a choice of its own and
  // sends --keep-strips.
  if (o.force) c.push_back(*o.force ? "--force" : "--keep-strips");
  if (o.check) c.emplace_back(o.check_strict ? "--check=strict" : "--check");
  c.push_back(std::string("--index-buffer=") + IndexFormName(o.index_buffer));
  // Choosing by ACMR takes precedence over the index form in best_by.
  c.push_back(o.best_by_acmr ? std::string("--best-by=acmr")
                             : std::string("--best-by=") + IndexFormName(o.best_by));
  // A plain on/off option needs one more pair here to reach the workers.
  for (const auto& [on, flag] :
       {std::pair{o.ascii, "--ascii"}, std::pair{o.compare, "--compare"},
        std::pair{o.no_gui, "--no-gui"}, std::pair{o.strip_colors, "--strip-colors"},
        std::pair{o.allow_8bit_indices, "--allow-8bit-indices"},
        std::pair{o.always_strips, "--always-strips"}}) {
    if (on) c.emplace_back(flag);
  }
  if (o.compress == meshio::GltfCompression::kMeshopt) c.emplace_back("--compress=meshopt");
  c.emplace_back("--");
  c.push_back(item.input);
  return c;
}

// The worker's report of a failure: its first line, without the program's prefix and the
// file's name, which the table shows.
std::string FailureText(const WorkerResult& w, const std::string& input) {
  // Comes first because a worker killed by a signal may have written nothing about it.
  if (w.signal != 0)
    return "the worker was ended by signal " + std::to_string(w.signal) + " (" +
           strsignal(w.signal) + ")";
  // Without a line break find returns npos, and substr then takes the whole text.
  std::string text = w.err.substr(0, w.err.find('\n'));
  // The program's prefix has to go first, since the file name is looked for only at the very
  // start: "orvu: a.ply: bad header" becomes "a.ply: bad header" and then "bad header".
  if (text.rfind("orvu: ", 0) == 0) text.erase(0, 6);
  if (text.rfind(input + ": ", 0) == 0) text.erase(0, input.size() + 2);
  // Covers a worker that wrote nothing, or nothing beyond the two prefixes.
  if (text.empty()) text = "the worker ended with status " + std::to_string(w.exit_code);
  return text;
}

void Finish(Row& row, const WorkerResult& w, const std::string& input) {
  row.seconds = w.seconds;
  // Only a worker that did not succeed counts as interrupted. One that ended with 0 while a signal
  // was pending has done its file and is read as usual.
  if (w.exit_code != 0 && PendingSignal() != 0) {  // ended with the batch
    row.status = Status::kInterrupted;
    return;
  }
  row.status = Status::kFailed;
  if (w.exit_code != 0) {
    row.error = FailureText(w, input);
    return;
  }
  try {
    row.summary = nlohmann::ordered_json::parse(w.out);
    // The value is thrown away; reading it proves that the count is there and is a number. Count
    // and the progress callback read it again outside any try, so a summary without it must become
    // a failure here.
    row.summary.at(key::kTriangles).get<std::int64_t>();
    // Set last, so any exception above leaves the row failed.
    row.status = Status::kOk;
  } catch (const nlohmann::ordered_json::exception& e) {
    row.error = std::string("the worker's summary cannot be read: ") + e.what();
  }
}

// The pattern must take exactly one double. A result longer than 31 characters is cut off.
std::string Cell(const char* pattern, double v) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, v);
  return text;
}

Tally Count(const std::vector<Row>& rows) {
  Tally t;
  for (const Row& r : rows) {
    switch (r.status) {
      case Status::kOk:
        ++t.ok;
        t.triangles += r.summary[key::kTriangles].get<std::int64_t>();
        break;
      case Status::kSkipped:
        ++t.skipped;
        break;
      case Status::kInterrupted:
        ++t.interrupted;
        break;
      case Status::kFailed:
        ++t.failed;
        break;
    }
  }
  return t;
}

// Items and rows must have the same length and order. Items refused before any worker started are
// listed too, as their rows are failed ones.
std::string Failures(const std::vector<BatchItem>& items, const std::vector<Row>& rows) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (rows[i].status == Status::kFailed)
      out += "failed: " + items[i].input + ": " + rows[i].error + "\n";
  }
  return out;
}

// Indices per triangle of what was written: a glTF output's own count, else the strips'.
double WrittenPerTriangle(const nlohmann::ordered_json& s) {
  const auto triangles = s[key::kTriangles].get<std::int64_t>();
  // Falls back to the strips' own ratio when there is no written count, and also when there are no
  // triangles, which would divide by zero. Otherwise 1200 written indices for 1000 triangles give
  // 1.2.
  if (!s.contains(key::kWrittenIndices) || triangles <= 0)
    return s[key::kIndicesPerTriangle].get<double>();
  return static_cast<double>(s[key::kWrittenIndices].get<std::int64_t>()) /
         static_cast<double>(triangles);
}

std::string Table(const std::vector<BatchItem>& items, const std::vector<Row>& rows,
                  double seconds) {
  // Starts at the length of the heading "file" and grows to the longest input name.
  std::size_t width = 4;
  for (const BatchItem& item : items) width = std::max(width, item.input.size());
  std::string out;
  char line[512];
  auto add = [&](const std::string& file, const std::string& tri, const std::string& strips,
                 const std::string& ipt, const std::string& acmr, const std::string& time,
                 const std::string& status) {
    // The * in the pattern takes the column width from an int argument, hence the cast.
    std::snprintf(line, sizeof line, "%-*s %10s %8s %7s %7s %8s  %s\n", static_cast<int>(width),
                  file.c_str(), tri.c_str(), strips.c_str(), ipt.c_str(), acmr.c_str(),
                  time.c_str(), status.c_str());
    out += line;
  };
  add("file", "triangles", "strips", "idx/tri", "ACMR16", "time", "status");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& r = rows[i];
    const std::string time = Cell("%.2f s", r.seconds);
    if (r.status != Status::kOk) {
      // A time is shown only where a worker ran. An item interrupted before its worker started
      // still has 0 seconds and gets a dash, like the refused and skipped ones.
      const bool ran = items[i].refused.empty() && r.status != Status::kSkipped && r.seconds > 0;
      add(items[i].input, "-", "-", "-", "-", ran ? time : "-", StatusName(r.status));
      continue;
    }
    const nlohmann::ordered_json& s = r.summary;
    add(items[i].input, std::to_string(s[key::kTriangles].get<std::int64_t>()),
        std::to_string(s[key::kStrips].get<std::int64_t>()), Cell("%.3f", WrittenPerTriangle(s)),
        Cell("%.3f", s[key::kVertexCache][key::kStrips][key::kFifo16][key::kAcmr].get<double>()),
        time, StatusName(r.status));
  }
  const Tally t = Count(rows);
  // Skipped and interrupted files are mentioned only when there are some, failed ones even at 0:
  // "3 files, 2 ok, 1 failed, 5000 triangles, 1.25 s".
  out += std::to_string(items.size()) + " files, " + std::to_string(t.ok) + " ok, ";
  if (t.skipped > 0) out += std::to_string(t.skipped) + " skipped, ";
  out += std::to_string(t.failed) + " failed, ";
  if (t.interrupted > 0) out += std::to_string(t.interrupted) + " interrupted, ";
  out += std::to_string(t.triangles) + " triangles" + Cell(", %.2f s\n", seconds);
  return out + Failures(items, rows);
}

std::string Json(const RunOptions& o, const std::vector<BatchItem>& items,
                 const std::vector<Row>& rows, double seconds) {
  // Made an array explicitly, so that an empty shard reports [] and not null.
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    nlohmann::ordered_json f = {{"input", items[i].input},
                                {"status", StatusName(rows[i].status)},
                                {"seconds", rows[i].seconds}};
    if (!items[i].output.empty()) f["output"] = items[i].output;
    // Skipped and interrupted files get neither a summary nor an error; their status says it all.
    if (rows[i].status == Status::kOk) {
      f["summary"] = rows[i].summary;
    } else if (rows[i].status == Status::kFailed) {
      f["error"] = rows[i].error;
    }
    files.push_back(std::move(f));
  }
  const Tally t = Count(rows);
  nlohmann::ordered_json all = {{"out_dir", o.out_dir}, {"format", FormatName(*o.to)},
                                {"files", files},       {"failed", t.failed},
                                {"skipped", t.skipped}, {"interrupted", t.interrupted},
                                {"seconds", seconds}};
  if (o.shard.count > 1)
    all["shard"] = std::to_string(o.shard.index) + "/" + std::to_string(o.shard.count);
  // A file name that is not UTF-8 gets U+FFFD in place of its bytes, as in the summaries.
  return all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// An output newer than its input, which --skip-existing keeps.
bool UpToDate(const BatchItem& item) {
  struct stat in {
  }, out{};
  // If either file cannot be looked up, most often because there is no output yet, the item is
  // converted.
  if (::stat(item.input.c_str(), &in) != 0 || ::stat(item.output.c_str(), &out) != 0) return false;
  // Compares seconds first, then nanoseconds. Equal times do not count as newer, so such a file is
  // converted again.
  return std::tie(out.st_mtim.tv_sec, out.st_mtim.tv_nsec) >
         std::tie(in.st_mtim.tv_sec, in.st_mtim.tv_nsec);
}

}  // namespace

int BatchCommand(const RunOptions& o) {
  const auto start = std::chrono::steady_clock::now();
  // Comes before any work, so that a signal is noted for PendingSignal and the batch can still
  // report what it finished.
  DeferSignals();
  // The output format must be set by now, as it is read here without a check.
  std::vector<BatchItem> items = PlanBatch(o.inputs, o.out_dir, *o.to, o.recursive);
  if (items.empty())
    throw Error("no mesh files (" + FormatNames(false, ", ", ", ") + ") in the inputs given");
  // A share may be empty: another shard takes the files.
  items.erase(
      std::remove_if(items.begin(), items.end(),
                     [&](const BatchItem& item) { return !InShard(item.relative, o.shard); }),
      items.end());
  // Sized after the other shards' files are gone, because rows and items share their indices from
  // here on.
  std::vector<Row> rows(items.size());
  std::vector<std::vector<std::string>> commands;
  // Refused and skipped items have no command, so the numbers drift apart: if item 0 of three is
  // refused, commands 0 and 1 belong to items 1 and 2.
  std::vector<std::size_t> item_of;  // the item of each command
  const std::string self = SelfPath();
  std::vector<FileWork> work;  // of each command
  for (std::size_t i = 0; i < items.size(); ++i) {
    BatchItem& item = items[i];
    std::error_code ec;
    // With an error code instead of an exception, a folder that cannot be made refuses its own
    // item and the batch goes on. A folder that already exists is no error.
    if (item.refused.empty())
      std::filesystem::create_directories(std::filesystem::path(item.output).parent_path(), ec);
    if (ec) item.refused = "cannot make the folder of " + item.output + ": " + ec.message();
    if (!item.refused.empty()) {
      rows[i].error = item.refused;
      continue;
    }
    if (o.skip_existing && UpToDate(item)) {
      rows[i].status = Status::kSkipped;
      continue;
    }
    // A file whose worker never reports, because the batch was stopped first, keeps this status
    // and is not counted as failed.
    rows[i].status = Status::kInterrupted;  // until its worker reports
    commands.push_back(WorkerCommand(self, o, item));
    item_of.push_back(i);
    // An extension that names no known format is passed to the progress display as -1.
    const std::optional<MeshFormat> format = FormatNamed(Extension(item.input));
    work.push_back({format ? static_cast<int>(*format) : -1, item.bytes});
  }
  // hardware_concurrency may return 0 when it cannot tell, so at least one worker is assumed.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int parallel = o.jobs > 0 ? o.jobs : processors;
  {
    // The inner block ends the progress display before the table is printed.
    FilesProgress progress(std::move(work));
    RunWorkers(
        commands, parallel,
        [&](std::size_t c, WorkerResult& w) {
          Row& row = rows[item_of[c]];
          Finish(row, w, items[item_of[c]].input);
          const bool ok = row.status == Status::kOk;
          // Only an ok row is sure to have a triangle count, so the others report 0.
          progress.FileDone(c, ok, ok ? row.summary[key::kTriangles].get<std::int64_t>() : 0);
        },
        [&] { progress.Draw(); });
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!o.json.empty()) WriteFileAtomically(o.json, Json(o, items, rows, seconds));
  const std::string table = Table(items, rows, seconds);
  const bool failed = Count(rows).failed > 0;
  if (!o.quiet) {
    // With the JSON on standard output the table moves to standard error, so that what reads the
    // JSON gets nothing else.
    std::fputs(table.c_str(), o.json == "-" ? stderr : stdout);
  } else if (failed) {
    // Quiet drops the table but still names the files that failed.
    std::fputs(Failures(items, rows).c_str(), stderr);
  }
  // Must come before the program ends by a signal, which would lose any output still in the
  // buffers.
  std::fflush(stdout);
  std::fflush(stderr);
  if (const int sig = PendingSignal(); sig != 0) EndBySignal(sig);
  // Skipped and interrupted files do not make the batch fail.
  return failed ? kExitFailure : kExitOk;
}

}  // namespace orvu
