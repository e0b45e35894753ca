/*
 * Turns a finished RunReport into the text of the JSON summary in two stages. Summary builds an
 * ordered_json tree, which keeps members in the order they are first assigned, so the order of
 * statements there is the order of fields in the text. Laid then prints the tree with its own line
 * breaks: Value lays out one field, Compact whatever stays on one line, and Text leaves quoting
 * and escaping to the library.
 */
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/cache_strips.h"
#include "host/report.h"
#include "host/summary_keys.h"

namespace orvu {
namespace {

using Json = nlohmann::ordered_json;
namespace key = summary_key;

// The strip figures, which the summary writes together on one line.
constexpr const char* kFigureKeys[] = {
    key::kTriangles,          key::kVertices,      key::kStrips,         key::kStripIndices,
    key::kIndicesPerTriangle, key::kJoinedIndices, key::kRestartIndices, key::kSwapVertices,
    key::kLongestStrip,       key::kMeanStrip};

// Compares text, not pointers, so a key matches wherever its characters are stored. Laid asks
// about top-level keys only; the same keys inside a method or a part do not come here.
bool IsFigure(const std::string& name) {
  for (const char* k : kFigureKeys) {
    if (name == k) return true;
  }
  return false;
}

// JSON has no infinities and no NaN.
Json Number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Shared by the whole run, each method and each part, so that all three carry the same keys in the
// same order. At the top level the keys land next to each other, which is what lets Laid join them
// on one line: a key added here but not to kFigureKeys would start a line of its own and split the
// group.
void PutStats(Json& j, const StripStats& s) {
  j[key::kTriangles] = s.triangles;
  j[key::kVertices] = s.vertices;
  j[key::kStrips] = s.strips;
  j[key::kStripIndices] = s.strip_indices;
  j[key::kIndicesPerTriangle] = Number(s.indices_per_triangle);
  j[key::kJoinedIndices] = s.joined_indices;
  j[key::kRestartIndices] = s.restart_indices;
  j[key::kSwapVertices] = s.swap_vertices;
  j[key::kLongestStrip] = s.longest;
  j[key::kMeanStrip] = Number(s.mean);
}

Json Fifo(double acmr, double atvr) {
  Json j;
  j[key::kAcmr] = Number(acmr);
  j[key::kAtvr] = Number(atvr);
  return j;
}

Json Cache(const CacheFigures& f) {
  Json j;
  j[key::kIndices] = f.indices;
  j[key::kFifo16] = Fifo(f.acmr16, f.atvr16);
  j[key::kFifo32] = Fifo(f.acmr32, f.atvr32);
  return j;
}

// A text as JSON; bytes that are not UTF-8 become U+FFFD, so that the summary stays JSON.
std::string Text(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// One line: {"a": 1, "b": [2, 3]}, with figures as short as the terminal's (%.6g).
std::string Compact(const Json& j) {
  // Empty until the first member is in, so its emptiness decides whether a comma is due.
  std::string out;
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out += (out.empty() ? "" : ", ") + Text(it.key()) + ": " + Compact(it.value());
    }
    return "{" + out + "}";
  }
  if (j.is_array()) {
    for (const Json& item : j) out += (out.empty() ? "" : ", ") + Compact(item);
    return "[" + out + "]";
  }
  // Only floats are shortened: 0.123456789 becomes 0.123457 and 2.0 becomes 2. Integers go on to
  // Text and keep all their digits, so that large counts are exact.
  if (j.is_number_float()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", j.get<double>());
    return text;
  }
  return Text(j);
}

// A range-for over a JSON object visits its values, so this serves objects and arrays alike. An
// empty one answers false, which sends it to Compact to be printed as {} or [] without a line
// break.
bool AllObjects(const Json& j) {
  for (const Json& item : j) {
    if (!item.is_object()) return false;
  }
  return !j.empty();
}

// A field's value: an object of objects a member a line, a list of objects an item a line,
// anything else on one line.
std::string Value(const Json& j) {
  std::string out;
  if (j.is_object() && AllObjects(j)) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out += (out.empty() ? "" : ",\n    ") + Text(it.key()) + ": " + Compact(it.value());
    }
    return "{" + out + "}";
  }
  if (j.is_array() && AllObjects(j)) {
    for (const Json& item : j) out += (out.empty() ? "\n    " : ",\n    ") + Compact(item);
    return "[" + out + "\n  ]";
  }
  return Compact(j);
}

// A field a line, the strip figures together on one.
std::string Laid(const Json& summary) {
  std::string out = "{";
  bool after_figure = false;
  for (auto it = summary.begin(); it != summary.end(); ++it) {
    const bool figure = IsFigure(it.key());
    // Three cases: the first field follows the brace, a figure right after a figure stays on its
    // line, and anything else starts a new line, the first figure of a group included.
    out += it == summary.begin() ? "\n  " : (figure && after_figure ? ", " : ",\n  ");
    out += Text(it.key()) + ": " + Value(it.value());
    after_figure = figure;
  }
  return out + "\n}\n";
}

Json Summary(const RunReport& r) {
  Json j;
  j[key::kInput] = r.input;
  j[key::kFormat] = FormatName(r.format);
  j[key::kInputNormals] = r.input_normals;
  j[key::kInputStrips] = r.input_strips;
  j[key::kModule] = r.module;
  j[key::kSettings] = r.settings;
  PutStats(j, r.stats);
  // Optional fields are left out when they have no value, unlike first_flip below, which is then
  // written as null.
  if (r.written_indices) j[key::kWrittenIndices] = *r.written_indices;
  j[key::kIndexBuffer] = IndexFormName(r.index_buffer);
  if (r.best_by) j[key::kBestBy] = r.best_by_acmr ? key::kAcmr : IndexFormName(*r.best_by);
  // ordered_json holds its members in a vector, so adding a key to j can move the others. This
  // reference, like time, methods and parts below, is therefore used up before j gets its next
  // key.
  Json& cache = j[key::kVertexCache];
  cache[key::kCacheInput] = Cache(r.cache.input);
  cache[key::kStrips] = Cache(r.cache.strips);
  if (r.cache.optimised) cache[key::kCacheOptimised] = Cache(*r.cache.optimised);
  if (r.cache_size > 0) {
    // Joins the fifo16 and fifo32 figures already stored under strips, for a run with a cache size
    // of its own.
    Json& fifo = cache[key::kStrips][key::kFifoN];
    fifo[key::kCacheSize] = r.cache_size;
    fifo[key::kAcmr] = Number(r.acmr);
  }
  Json& time = j[key::kTimeMs];
  time[key::kTimeRead] = Number(r.read_ms);
  time[key::kTimeModule] = Number(r.module_ms);
  time[key::kTimeCache] = Number(r.cache_ms);
  time[key::kTimeCheck] = Number(r.check_ms);
  time[key::kTimeWrite] = Number(r.write_ms);
  j[key::kChecked] = r.checked;
  j[key::kDegenerateUnchecked] = r.degenerate;
  j[key::kInconsistentEdges] = r.inconsistent_edges;
  j[key::kWindingFlips] = r.winding_flips;
  j[key::kFirstFlip] = r.first_flip.empty() ? Json(nullptr) : Json(r.first_flip);
  // Set to an array first, so that a run without trials writes [] and not null.
  Json& methods = j[key::kMethods] = Json::array();
  for (const MethodTrial& t : r.trials) {
    Json m;
    m[key::kMethod] = OutputName(t.method);
    PutStats(m, t.stats);
    m[key::kModuleMs] = Number(t.module_ms);
    if (r.best_by_acmr) m[key::kAcmr] = Number(t.acmr);
    m[key::kBest] = t.method == r.best;
    methods.push_back(std::move(m));
  }
  Json& parts = j[key::kParts] = Json::array();
  for (const PartReport& p : r.parts) {
    Json part;
    part[key::kLabel] = p.label;
    PutStats(part, p.stats);
    // A negative best means that no method is named for the part, and the key is left out.
    if (p.best >= 0) part[key::kBest] = OutputName(p.best);
    if (p.list_entries > 0) {
      // The numbers are glTF primitive modes; every value but 5 and 6 is written as TRIANGLES.
      part[key::kKeptAs] = p.list_mode == 5   ? "TRIANGLE_STRIP"
                           : p.list_mode == 6 ? "TRIANGLE_FAN"
                                              : "TRIANGLES";
      part[key::kWrittenIndices] = p.list_entries;
    }
    parts.push_back(std::move(part));
  }
  // Only compressed glTF inputs have it.
  if (!r.decoded.empty()) j[key::kDecoded] = r.decoded;
  j[key::kSkipped] = r.skipped;
  j[key::kNotes] = r.notes;
  j[key::kWritten] = r.written;
  return j;
}

}  // namespace

std::string SummaryJson(const RunReport& r) { return Laid(Summary(r)); }

}  // namespace orvu
