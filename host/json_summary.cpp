#include <cmath>
#include <cstdio>

#include "host/report.h"
#include "host/settings.h"

namespace orvu {
namespace {

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string Stats(const StripStats& s) {
  return "\"triangles\": " + std::to_string(s.triangles) +
         ", \"vertices\": " + std::to_string(s.vertices) +
         ", \"strips\": " + std::to_string(s.strips) +
         ", \"strip_indices\": " + std::to_string(s.strip_indices) +
         ", \"indices_per_triangle\": " + Number(s.indices_per_triangle) +
         ", \"joined_indices\": " + std::to_string(s.joined_indices) +
         ", \"restart_indices\": " + std::to_string(s.restart_indices) +
         ", \"swap_vertices\": " + std::to_string(s.swap_vertices) +
         ", \"longest_strip\": " + std::to_string(s.longest) +
         ", \"mean_strip\": " + Number(s.mean);
}

std::string Strings(const std::vector<std::string>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i > 0 ? ", " : "") + Quoted(list[i]);
  return out + "]";
}

std::string Cache(const CacheFigures& f) {
  return "{\"indices\": " + std::to_string(f.indices) +
         ", \"fifo16\": {\"acmr\": " + Number(f.acmr16) + ", \"atvr\": " + Number(f.atvr16) +
         "}, \"fifo32\": {\"acmr\": " + Number(f.acmr32) + ", \"atvr\": " + Number(f.atvr32) + "}}";
}

}  // namespace

std::string SummaryJson(const RunReport& r) {
  std::string out = "{\n";
  out += "  \"input\": " + Quoted(r.input) + ",\n";
  out += "  \"format\": " + Quoted(r.format) + ",\n";
  out += "  \"input_normals\": " + std::string(r.input_normals ? "true" : "false") + ",\n";
  out += "  \"input_strips\": " + std::to_string(r.input_strips) + ",\n";
  out += "  \"module\": " + Quoted(r.module) + ",\n";
  out += "  \"settings\": " + Quoted(r.settings) + ",\n";
  out += "  " + Stats(r.stats) + ",\n";
  out += "  \"index_buffer\": " + Quoted(r.index_buffer) + ",\n";
  if (!r.best_by.empty()) out += "  \"best_by\": " + Quoted(r.best_by) + ",\n";
  out +=
      "  \"vertex_cache\": {\"input\": " + Cache(r.cache.input) +
      ",\n    \"strips\": " + Cache(r.cache.strips) +
      (r.cache.optimised ? ",\n    \"optimised\": " + Cache(*r.cache.optimised) : std::string()) +
      "},\n";
  out += "  \"time_ms\": {\"read\": " + Number(r.read_ms) + ", \"module\": " + Number(r.module_ms) +
         ", \"cache\": " + Number(r.cache_ms) + ", \"check\": " + Number(r.check_ms) +
         ", \"write\": " + Number(r.write_ms) + "},\n";
  out += "  \"checked\": " + std::string(r.checked ? "true" : "false") + ",\n";
  out += "  \"degenerate_unchecked\": " + std::to_string(r.degenerate) + ",\n";
  out += "  \"inconsistent_edges\": " + std::to_string(r.inconsistent_edges) + ",\n";
  out += "  \"winding_flips\": " + std::to_string(r.winding_flips) + ",\n";
  out +=
      "  \"first_flip\": " + (r.first_flip.empty() ? std::string("null") : Quoted(r.first_flip)) +
      ",\n";
  out += "  \"methods\": [";
  for (std::size_t i = 0; i < r.trials.size(); ++i) {
    const MethodTrial& t = r.trials[i];
    out += std::string(i > 0 ? ",\n" : "\n") + "    {\"method\": " + Quoted(MethodName(t.method)) +
           ", " + Stats(t.stats) + ", \"module_ms\": " + Number(t.module_ms) +
           ", \"best\": " + (t.method == r.best ? "true" : "false") + "}";
  }
  out += r.trials.empty() ? "],\n" : "\n  ],\n";
  out += "  \"parts\": [";
  for (std::size_t i = 0; i < r.parts.size(); ++i) {
    const PartReport& p = r.parts[i];
    out += std::string(i > 0 ? ",\n" : "\n") + "    {\"label\": " + Quoted(p.label) + ", " +
           Stats(p.stats) +
           (p.best >= 0 ? ", \"best\": " + Quoted(MethodName(p.best)) : std::string()) + "}";
  }
  out += r.parts.empty() ? "],\n" : "\n  ],\n";
  out += "  \"skipped\": " + Strings(r.skipped) + ",\n";
  out += "  \"notes\": " + Strings(r.notes) + ",\n";
  out += "  \"written\": " + Strings(r.written) + "\n}\n";
  return out;
}

}  // namespace orvu
