#include "host/check.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/orientation.h"
#include "host/strip_walk.h"

namespace orvu {
namespace {

// A triangle's corners in increasing order: equal for the same triangle whatever its
// winding and its first corner.
using Key = std::array<std::int32_t, 3>;

Key KeyOf(const TTriangle& t) {
  Key key{t[0], t[1], t[2]};
  std::sort(key.begin(), key.end());
  return key;
}

// The winding as seen from the smallest corner: true when the next corner is the middle one.
bool Forward(const TTriangle& t) {
  int k = 0;
  if (t[1] < t[k]) k = 1;
  if (t[2] < t[k]) k = 2;
  return t[(k + 1) % 3] < t[(k + 2) % 3];
}

std::string Text(const TTriangle& t) {
  std::string text = "(";
  text += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]);
  return text += ")";
}

struct Entry {
  Key key;
  std::int32_t triangle;  // index in the input, or for a strip triangle its place in strip order
  bool forward;
};

// Stable counting passes over the vertex range, one per corner from the last (the last
// one also by winding), so that entries end sorted by key, then winding, in the order they
// came: linear time, where a comparison sort and a search per strip triangle were not.
// scratch is any buffer, reused between calls.
void SortByKey(std::vector<Entry>& entries, std::size_t vertices, std::vector<Entry>& scratch) {
  scratch.resize(entries.size());
  std::vector<std::uint32_t> start(2 * vertices + 1);
  const auto pass = [&](std::size_t buckets, auto bucket_of) {
    std::fill(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(buckets + 1), 0);
    for (const Entry& e : entries) ++start[bucket_of(e) + 1];
    for (std::size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    for (const Entry& e : entries) scratch[start[bucket_of(e)]++] = e;
    entries.swap(scratch);
  };
  pass(2 * vertices,
       [](const Entry& e) { return 2 * static_cast<std::size_t>(e.key[2]) + e.forward; });
  for (int corner = 1; corner >= 0; --corner) {
    pass(vertices, [corner](const Entry& e) { return static_cast<std::size_t>(e.key[corner]); });
  }
}

// The input triangles by key, each matched at most once to a strip triangle, one of the
// same winding first. The strip triangles are matched in strip order; which input key each
// one has is found up front, both sets sorted and walked side by side.
class Matcher {
 public:
  // strips: the strips to match, all of whose vertices the mesh has.
  Matcher(const Mesh& input, const Mesh& output, std::size_t strips, std::int64_t& degenerate) {
    const std::size_t vertices = input.vertices.size();
    entries_.reserve(input.triangles.size());
    for (std::size_t i = 0; i < input.triangles.size(); ++i) {
      const TTriangle& t = input.triangles[i];
      if (IsDegenerate(t)) {
        ++degenerate;
        continue;
      }
      entries_.push_back({KeyOf(t), static_cast<std::int32_t>(i), Forward(t)});
    }
    std::vector<Entry> scratch;
    SortByKey(entries_, vertices, scratch);
    // Each key's entries: those of backward winding from its first entry to mid_, then
    // the forward ones to end_; next_ holds the first unused entry of each part.
    const auto n = static_cast<std::uint32_t>(entries_.size());
    mid_.resize(n);
    end_.resize(n);
    next_[0].resize(n);
    next_[1].resize(n);
    for (std::uint32_t g = 0; g < n;) {
      std::uint32_t mid = g, end = g;
      while (end < n && entries_[end].key == entries_[g].key) ++end;
      while (mid < end && !entries_[mid].forward) ++mid;
      mid_[g] = mid;
      end_[g] = end;
      next_[0][g] = g;
      next_[1][g] = mid;
      g = end;
    }
    std::vector<Entry> found;
    found.reserve(entries_.size());
    for (std::size_t s = 0; s < strips; ++s) {
      ForEachStripTriangle(output.strips[s], [&](const TTriangle& t, std::size_t) {
        found.push_back({KeyOf(t), static_cast<std::int32_t>(found.size()), false});
      });
    }
    SortByKey(found, vertices, scratch);
    scratch = {};
    group_of_.assign(found.size(), kNone);
    for (std::uint32_t i = 0, j = 0; i < n && j < found.size();) {
      if (entries_[i].key < found[j].key) {
        i = end_[i];
      } else if (found[j].key < entries_[i].key) {
        ++j;
      } else {
        for (; j < found.size() && found[j].key == entries_[i].key; ++j) {
          group_of_[static_cast<std::size_t>(found[j].triangle)] = i;
        }
        i = end_[i];
      }
    }
  }

  // The entry matched to the next strip triangle t, or null: none has t's key (*known
  // false) or all are taken.
  const Entry* MatchNext(const TTriangle& t, bool* known) {
    const std::uint32_t g = group_of_[place_++];
    *known = g != kNone;
    if (g == kNone) return nullptr;
    const int same = Forward(t) ? 1 : 0;
    const std::uint32_t limit[2] = {mid_[g], end_[g]};
    for (const int part : {same, 1 - same}) {
      if (next_[part][g] < limit[part]) return &entries_[next_[part][g]++];
    }
    return nullptr;
  }

  // The first input triangle left unmatched, or -1.
  std::int64_t FirstUnmatched() const {
    std::int64_t first = -1;
    for (std::size_t g = 0; g < entries_.size(); g = end_[g]) {
      for (const auto& [from, to] :
           {std::pair{next_[0][g], mid_[g]}, std::pair{next_[1][g], end_[g]}}) {
        for (std::uint32_t i = from; i < to; ++i) {
          if (first < 0 || entries_[i].triangle < first) first = entries_[i].triangle;
        }
      }
    }
    return first;
  }

 private:
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  // Positions in entries_, which the readers keep below 2^31.
  std::vector<Entry> entries_;                      // by key, then winding, then input order
  std::vector<std::uint32_t> mid_, end_, next_[2];  // at each key's first entry
  std::vector<std::uint32_t> group_of_;  // each strip triangle's key: its first entry, or kNone
  std::size_t place_ = 0;
};

// How a strip triangle b follows the one before it, a: across no edge (the strip starts
// anew as far as winding goes), across edges the input orients consistently, or across one
// it orients inconsistently.
enum class Join { kNone, kConsistent, kInconsistent };

Join JoinOf(const TTriangle& a, const TTriangle& b,
            const std::vector<std::uint64_t>& inconsistent) {
  const auto names = [&](std::int32_t v) { return b[0] == v || b[1] == v || b[2] == v; };
  Join join = Join::kNone;
  for (int k = 0; k < 3; ++k) {
    const std::int32_t u = a[k];
    const std::int32_t v = a[(k + 1) % 3];
    if (!names(u) || !names(v)) continue;
    if (std::binary_search(inconsistent.begin(), inconsistent.end(), EdgeKey(u, v)))
      return Join::kInconsistent;
    join = Join::kConsistent;
  }
  return join;
}

}  // namespace

CheckResult CheckStrips(const Mesh& input, const Mesh& output,
                        const std::vector<std::uint64_t>& inconsistent_edges) {
  CheckResult r;
  if (output.vertices.size() != input.vertices.size()) {
    r.mismatch = "the output has " + std::to_string(output.vertices.size()) +
                 " vertices, the input " + std::to_string(input.vertices.size());
    return r;
  }
  const auto vertex_count = static_cast<std::int64_t>(input.vertices.size());
  // The strips the check reaches: up to the first with a vertex the mesh lacks.
  std::size_t strips = output.strips.size();
  std::string bad_vertex;
  for (std::size_t s = 0; s < strips; ++s) {
    for (const std::int32_t v : output.strips[s].indices) {
      if (v < 0 || v >= vertex_count) {
        bad_vertex = "strip " + std::to_string(s) + " uses vertex " + std::to_string(v) +
                     ", which the mesh does not have";
        strips = s;
        break;
      }
    }
  }
  Matcher matcher(input, output, strips, r.degenerate);
  for (std::size_t s = 0; s < strips && r.mismatch.empty(); ++s) {
    // A strip starts with the input's winding; it may turn only where it crosses an
    // inconsistently oriented edge.
    bool turned = false;
    TTriangle previous{};
    bool first = true;
    ForEachStripTriangle(output.strips[s], [&](const TTriangle& t, std::size_t position) {
      if (!r.mismatch.empty()) return;
      const auto where = [&] {
        return "strip " + std::to_string(s) + ", position " + std::to_string(position) +
               ": triangle " + Text(t);
      };
      bool known = false;
      const Entry* entry = matcher.MatchNext(t, &known);
      if (entry == nullptr) {
        r.mismatch = where() + (known ? " appears more often than in the input"
                                      : " is not a triangle of the input");
        return;
      }
      const bool flipped = entry->forward != Forward(t);
      const Join join = first ? Join::kNone : JoinOf(previous, t, inconsistent_edges);
      if (join == Join::kNone) turned = false;
      if (flipped != turned) {
        if (join != Join::kInconsistent) {
          r.mismatch = where() +
                       (flipped ? " has the opposite winding of input triangle "
                                : " has the winding of input triangle ") +
                       std::to_string(entry->triangle) +
                       (flipped ? "" : ", which the strip before it turned against");
          return;
        }
        if (r.winding_flips++ == 0) {
          r.first_flip = where() + " turns against input triangle " +
                         std::to_string(entry->triangle) +
                         " at an edge the input orients inconsistently";
        }
        turned = flipped;
      }
      previous = t;
      first = false;
    });
  }
  if (r.mismatch.empty()) r.mismatch = bad_vertex;
  if (!r.mismatch.empty()) return r;
  const std::int64_t missing = matcher.FirstUnmatched();
  if (missing >= 0) {
    r.mismatch = "input triangle " + std::to_string(missing) + " " +
                 Text(input.triangles[static_cast<std::size_t>(missing)]) + " is in no strip";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace orvu
