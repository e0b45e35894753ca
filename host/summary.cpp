/*
 * Builds the text summary of a run as one string, a labelled line at a time. SummaryText walks the
 * report from input to written files and passes each value to Line, which appends it to the
 * string; the small helpers before it format the numbers and phrases. Nothing is measured or
 * printed here: the figures come ready in the report, apart from a few per-triangle ratios. Lines
 * for optional steps appear only when the report holds something for them.
 */
#include "host/report.h"

#include <cstdio>

#include "host/cache_strips.h"

namespace orvu {
namespace {

// The pattern must take exactly one double, so callers with several numbers join several calls.
// Text beyond 63 characters is cut off.
std::string Format(const char* pattern, double v) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, v);
  return text;
}

// "1 edge", "2 edges".
std::string Count(std::int64_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void Line(std::string& out, const char* label, const std::string& value) {
  char head[32];
  // Pads the label to 15 characters and a space, so values line up at the 17th character. An empty
  // label gives a continuation line under the one before. The value is appended outside the buffer
  // and may have any length.
  std::snprintf(head, sizeof head, "%-15s ", label);
  out += head;
  out += value;
  out += '\n';
}

// 78 indices for 20 triangles give "78 (3.900 per triangle)"; with no triangles the ratio is shown
// as 0.000 instead of dividing by zero.
std::string PerTriangle(std::int64_t count, std::int64_t triangles) {
  return std::to_string(count) +
         Format(" (%.3f per triangle)",
                triangles > 0 ? static_cast<double>(count) / static_cast<double>(triangles) : 0.0);
}

// Both forms of GPU index buffer, the chosen one first.
std::string IndexBuffers(const StripStats& s, IndexForm form) {
  const std::string joined = "joined " + PerTriangle(s.joined_indices, s.triangles);
  const std::string restart = "restart " + PerTriangle(s.restart_indices, s.triangles);
  // kSeparate also puts joined first; the strips' own entries have a line of their own in the
  // summary.
  return form == IndexForm::kRestart ? restart + ", " + joined : joined + ", " + restart;
}

std::string CacheRow(const char* order, const CacheFigures& f) {
  char row[128];
  // The widths match the heading that SummaryText writes above these rows: 13 + 1 + 9 characters
  // up to the end of "indices", then 8 for each ratio. Change both together.
  std::snprintf(row, sizeof row, "%-13s %9lld %7.3f %7.3f %7.3f %7.3f", order,
                static_cast<long long>(f.indices), f.acmr16, f.atvr16, f.acmr32, f.atvr32);
  return row;
}

// What a glTF output holds for a primitive kept as it was, and what its strips would take,
// e.g. "kept as a list of 60 indices (20 strips would take 78 joined indices)".
std::string KeptList(const PartReport& p, const std::string& strip_indices) {
  // 5 and 6 are glTF's modes for triangle strips and fans; any other value is worded as a list.
  const char* as = p.list_mode == 5 ? "a strip" : p.list_mode == 6 ? "a fan" : "a list";
  return "kept as " + std::string(as) + " of " + std::to_string(p.list_entries) +
         (p.list_indexed ? " indices" : " vertices in order") +
         (p.stats.strips > 0
              ? " (" + Count(p.stats.strips, "strip") + " would take " + strip_indices + ")"
              : " (no strips)");
}

}  // namespace

// The order of the calls is the order of the lines, and continuation lines with an empty label
// rely on following their heading directly.
std::string SummaryText(const RunReport& r) {
  std::string out;
  const StripStats& s = r.stats;
  Line(out, "input",
       r.input + " (" + FormatName(r.format) + (r.input_normals ? ", normals" : "") +
           (r.input_strips > 0 ? ", " + std::to_string(r.input_strips) + " strips" : "") + ")");
  Line(out, "module", r.module + ", " + r.settings);
  for (const MethodTrial& t : r.trials) {
    // One line per method tried, with the winner marked in the label column. ACMR is shown only
    // when it decided the choice.
    Line(out, t.method == r.best ? "  best" : "",
         OutputName(t.method) + ": " + std::to_string(t.stats.strips) + " strips, " +
             std::to_string(t.stats.strip_indices) + " indices, " +
             std::to_string(t.stats.joined_indices) + " joined, " +
             std::to_string(t.stats.restart_indices) + " restart, " +
             (r.best_by_acmr ? Format("ACMR %.3f, ", t.acmr) : "") +
             Format("%.1f ms", t.module_ms));
  }
  for (const PartReport& p : r.parts) {
    // Counted in the form chosen for the run, so number and word always agree; KeptList reuses the
    // phrase for what the strips would have taken.
    const std::string indices = std::to_string(IndexCount(p.stats, r.index_buffer)) + " " +
                                IndexFormName(r.index_buffer) + " indices";
    // A positive list_entries marks a primitive kept as it was. A negative best means there is no
    // chosen method to name.
    Line(out, "primitive",
         p.label + ": " + std::to_string(p.stats.triangles) + " triangles, " +
             (p.list_entries > 0 ? KeptList(p, indices)
                                 : std::to_string(p.stats.strips) + " strips, " + indices) +
             (p.best >= 0 ? ", " + OutputName(p.best) : ""));
  }
  for (const std::string& what : r.decoded) Line(out, "decompressed", what);
  for (const std::string& why : r.skipped) Line(out, "kept as it was", why);
  Line(out, "triangles", std::to_string(s.triangles));
  Line(out, "vertices", std::to_string(s.vertices));
  Line(out, "strips", std::to_string(s.strips));
  Line(out, "strip indices",
       std::to_string(s.strip_indices) + Format(" (%.3f per triangle)", s.indices_per_triangle));
  Line(out, "index buffer", IndexBuffers(s, r.index_buffer));
  if (r.written_indices) {
    // Divides by the triangles of the whole run, kept primitives included, so it compares with the
    // ratios above.
    const double per =
        s.triangles > 0 ? static_cast<double>(*r.written_indices) / static_cast<double>(s.triangles)
                        : 0.0;
    Line(out, "written",
         "glTF: " + std::to_string(*r.written_indices) +
             Format(" indices (%.3f per triangle), ", per) + std::to_string(r.kept_lists) +
             (r.kept_lists == 1 ? " primitive kept as it was" : " primitives kept as they were"));
  }
  Line(out, "swap vertices", std::to_string(s.swap_vertices));
  Line(out, "longest strip", std::to_string(s.longest) + " triangles");
  Line(out, "mean strip", Format("%.1f triangles", s.mean));
  Line(out, "vertex cache", "order           indices  ACMR16  ATVR16  ACMR32  ATVR32 (FIFO)");
  Line(out, "", CacheRow("input order", r.cache.input));
  Line(out, "", CacheRow("strips", r.cache.strips));
  if (r.cache.optimised) Line(out, "", CacheRow("meshopt list", *r.cache.optimised));
  if (r.cache_size > 0) {
    Line(out, "",
         "strips' ACMR for a " + std::to_string(r.cache_size) +
             "-entry FIFO: " + Format("%.3f", r.acmr));
  }
  Line(out, "time",
       Format("read %.1f ms", r.read_ms) + Format(", module %.1f ms", r.module_ms) +
           Format(", cache figures %.1f ms", r.cache_ms) +
           (r.checked ? Format(", check %.1f ms", r.check_ms) : "") +
           Format(", write %.1f ms", r.write_ms));
  // Zero inconsistent edges read "consistent"; otherwise Count picks the singular or plural, as in
  // "1 edge oriented inconsistently".
  Line(out, "orientation",
       r.inconsistent_edges == 0
           ? std::string("consistent")
           : Count(r.inconsistent_edges, "edge") + " oriented inconsistently");
  // Stands unless the check ran. The clauses below are then added in turn, so 2 flips and 3
  // degenerate triangles give "... with its winding but past 2 turns at inconsistently oriented
  // edges (3 degenerate input triangles left out)".
  std::string checked = "no (--check verifies the strips)";
  if (r.checked) {
    checked = "yes: every triangle in exactly one strip, with its winding";
    if (r.winding_flips > 0) {
      checked +=
          " but past " + Count(r.winding_flips, "turn") + " at inconsistently oriented edges";
    }
    if (r.degenerate > 0)
      checked += " (" + std::to_string(r.degenerate) + " degenerate input triangles left out)";
  }
  Line(out, "checked", checked);
  if (r.winding_flips > 0) Line(out, "first turn", r.first_flip);
  for (const std::string& note : r.notes) Line(out, "note", note);
  for (const std::string& w : r.written) Line(out, "wrote", w);
  return out;
}

}  // namespace orvu
