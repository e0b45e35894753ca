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
  std::int32_t id;  // the input triangle, or the strip triangle's place in strip order
};

// Sorts by key in three stable counting passes over the vertex range (last corner first),
// so that equal keys keep the order of id in which the entries came: linear time.
void SortByKey(std::vector<Entry>& entries, std::size_t vertices) {
  std::vector<Entry> other(entries.size());
  std::vector<std::uint32_t> start(vertices + 1);
  for (int corner = 2; corner >= 0; --corner) {
    std::fill(start.begin(), start.end(), 0);
    for (const Entry& e : entries) ++start[static_cast<std::size_t>(e.key[corner]) + 1];
    for (std::size_t v = 1; v <= vertices; ++v) start[v] += start[v - 1];
    for (const Entry& e : entries) other[start[static_cast<std::size_t>(e.key[corner])]++] = e;
    entries.swap(other);
  }
}

// The strip triangle at a place in strip order, with where it is for the message.
std::string Describe(const Mesh& output, std::int32_t place, TTriangle& triangle) {
  std::int32_t seen = 0;
  std::string where;
  for (std::size_t s = 0; s < output.strips.size() && where.empty(); ++s) {
    ForEachStripTriangle(output.strips[s], [&](const TTriangle& t, std::size_t position) {
      if (seen++ != place) return;
      triangle = t;
      where = "strip " + std::to_string(s) + ", position " + std::to_string(position) + ": triangle " + Text(t);
    });
  }
  return where;
}

bool Before(const Key& a, const Key& b) { return a < b; }

}  // namespace

CheckResult CheckStrips(const Mesh& input, const Mesh& output) {
  CheckResult r;
  if (output.vertices.size() != input.vertices.size()) {
    r.mismatch = "the output has " + std::to_string(output.vertices.size()) + " vertices, the input " +
                 std::to_string(input.vertices.size());
    return r;
  }
  const std::size_t vertex_count = input.vertices.size();
  std::vector<Entry> wanted;  // the input's triangles
  wanted.reserve(input.triangles.size());
  for (std::size_t i = 0; i < input.triangles.size(); ++i) {
    if (IsDegenerate(input.triangles[i])) {
      ++r.degenerate;
      continue;
    }
    wanted.push_back({KeyOf(input.triangles[i]), static_cast<std::int32_t>(i)});
  }
  // A vertex the mesh lacks stops the check at its strip; the strips before it are still
  // compared, so that the first fault in strip order is the one reported.
  std::size_t strips = output.strips.size();
  std::string bad_vertex;
  for (std::size_t s = 0; s < strips && bad_vertex.empty(); ++s) {
    for (const std::int32_t v : output.strips[s].indices) {
      if (v < 0 || static_cast<std::size_t>(v) >= vertex_count) {
        bad_vertex = "strip " + std::to_string(s) + " uses vertex " + std::to_string(v) + ", which the mesh does not have";
        strips = s;
        break;
      }
    }
  }
  std::vector<Entry> found;  // the strips' triangles
  found.reserve(wanted.size());
  for (std::size_t s = 0; s < strips; ++s) {
    ForEachStripTriangle(output.strips[s], [&](const TTriangle& t, std::size_t) {
      found.push_back({KeyOf(t), static_cast<std::int32_t>(found.size())});
    });
  }
  SortByKey(wanted, vertex_count);
  SortByKey(found, vertex_count);

  // One walk over both: the first strip triangle in strip order without an input triangle
  // left for it, and the first input triangle in key order that no strip holds.
  std::int32_t extra = -1;  // place of the first strip triangle too many
  bool extra_is_repeat = false;
  std::int32_t missing = -1;
  std::size_t i = 0, j = 0;
  while (i < wanted.size() || j < found.size()) {
    const bool take_found = j < found.size() && (i == wanted.size() || !Before(wanted[i].key, found[j].key));
    const bool take_wanted = i < wanted.size() && (j == found.size() || !Before(found[j].key, wanted[i].key));
    const Key key = take_found ? found[j].key : wanted[i].key;
    std::size_t m = 0, k = 0;
    while (take_wanted && i + m < wanted.size() && wanted[i + m].key == key) ++m;
    while (take_found && j + k < found.size() && found[j + k].key == key) ++k;
    if (k > m && (extra < 0 || found[j + m].id < extra)) {
      extra = found[j + m].id;
      extra_is_repeat = m > 0;
    }
    if (m > k && missing < 0) missing = wanted[i + k].id;
    i += m;
    j += k;
  }
  if (extra >= 0) {
    TTriangle t{};
    const std::string where = Describe(output, extra, t);
    if (extra_is_repeat) {
      r.mismatch = where + " appears more often than in the input";
      return r;
    }
    const Key flipped = KeyOf(TTriangle{{t[0], t[2], t[1]}});
    const auto other = std::lower_bound(wanted.begin(), wanted.end(), flipped,
                                        [](const Entry& e, const Key& key) { return e.key < key; });
    const bool winding = other != wanted.end() && other->key == flipped;
    r.mismatch = where + (winding ? " has the opposite winding of input triangle " + std::to_string(other->id)
                                  : " is not a triangle of the input");
    return r;
  }
  if (!bad_vertex.empty()) {
    r.mismatch = bad_vertex;
    return r;
  }
  if (missing >= 0) {
    r.mismatch = "input triangle " + std::to_string(missing) + " " +
                 Text(input.triangles[static_cast<std::size_t>(missing)]) + " is in no strip";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace orvu
