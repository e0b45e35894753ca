#include "host/check.h"

#include <algorithm>
#include <array>

#include "host/strip_walk.h"

namespace orvu {
namespace {

// A triangle rotated to start at its smallest index: equal for the same triangle with the
// same winding, whatever corner it starts at.
using Key = std::array<std::int32_t, 3>;

Key KeyOf(const TTriangle& t) {
  int k = 0;
  if (t[1] < t[k]) k = 1;
  if (t[2] < t[k]) k = 2;
  return {t[k], t[(k + 1) % 3], t[(k + 2) % 3]};
}

std::string Text(const TTriangle& t) {
  std::string text = "(";
  text += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]);
  return text += ")";
}

struct Entry {
  Key key;
  std::int64_t triangle;  // index in the input
  bool operator<(const Entry& o) const { return key < o.key || (key == o.key && triangle < o.triangle); }
};

}  // namespace

CheckResult CheckStrips(const Mesh& input, const Mesh& output) {
  CheckResult r;
  if (output.vertices.size() != input.vertices.size()) {
    r.mismatch = "the output has " + std::to_string(output.vertices.size()) + " vertices, the input " +
                 std::to_string(input.vertices.size());
    return r;
  }
  std::vector<Entry> entries;
  entries.reserve(input.triangles.size());
  for (std::size_t i = 0; i < input.triangles.size(); ++i) {
    if (IsDegenerate(input.triangles[i])) {
      ++r.degenerate;
      continue;
    }
    entries.push_back({KeyOf(input.triangles[i]), static_cast<std::int64_t>(i)});
  }
  std::sort(entries.begin(), entries.end());
  // used[i]: how many strip triangles matched the run of equal keys that starts at i.
  std::vector<std::uint32_t> used(entries.size(), 0);
  const auto vertex_count = static_cast<std::int64_t>(input.vertices.size());
  for (std::size_t s = 0; s < output.strips.size() && r.mismatch.empty(); ++s) {
    for (const std::int32_t v : output.strips[s].indices) {
      if (v < 0 || v >= vertex_count) {
        r.mismatch = "strip " + std::to_string(s) + " uses vertex " + std::to_string(v) +
                     ", which the mesh does not have";
        return r;
      }
    }
    ForEachStripTriangle(output.strips[s], [&](const TTriangle& t, std::size_t position) {
      if (!r.mismatch.empty()) return;
      const Key key = KeyOf(t);
      const auto first = std::lower_bound(entries.begin(), entries.end(), Entry{key, -1});
      const auto where = [&] {
        return "strip " + std::to_string(s) + ", position " + std::to_string(position) +
               ": triangle " + Text(t);
      };
      if (first == entries.end() || first->key != key) {
        const Key flipped = KeyOf(TTriangle{{t[0], t[2], t[1]}});
        const auto other = std::lower_bound(entries.begin(), entries.end(), Entry{flipped, -1});
        const bool winding = other != entries.end() && other->key == flipped;
        r.mismatch = where() + (winding ? " has the opposite winding of input triangle " +
                                            std::to_string(other->triangle)
                                      : " is not a triangle of the input");
        return;
      }
      const auto at = static_cast<std::size_t>(first - entries.begin());
      const std::size_t next = at + used[at];
      if (next >= entries.size() || entries[next].key != key) {
        r.mismatch = where() + " appears more often than in the input";
        return;
      }
      ++used[at];
    });
  }
  if (!r.mismatch.empty()) return r;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t end = i;
    while (end < entries.size() && entries[end].key == entries[i].key) ++end;
    if (i + used[i] < end) {
      const std::int64_t t = entries[i + used[i]].triangle;
      r.mismatch = "input triangle " + std::to_string(t) + " " +
                   Text(input.triangles[static_cast<std::size_t>(t)]) + " is in no strip";
      return r;
    }
    i = end;
  }
  r.ok = true;
  return r;
}

}  // namespace orvu
