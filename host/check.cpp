#include "host/check.h"

#include <algorithm>
#include <array>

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
  bool forward;
  std::int64_t triangle;  // index in the input
  bool operator<(const Entry& o) const {
    if (key != o.key) return key < o.key;
    if (forward != o.forward) return forward < o.forward;
    return triangle < o.triangle;
  }
};

// The input triangles by key, each matched at most once to a strip triangle, one of the
// same winding first.
class Matcher {
 public:
  explicit Matcher(const Mesh& input, std::int64_t& degenerate) {
    entries_.reserve(input.triangles.size());
    for (std::size_t i = 0; i < input.triangles.size(); ++i) {
      const TTriangle& t = input.triangles[i];
      if (IsDegenerate(t)) {
        ++degenerate;
        continue;
      }
      entries_.push_back({KeyOf(t), Forward(t), static_cast<std::int64_t>(i)});
    }
    std::sort(entries_.begin(), entries_.end());
    used_.assign(entries_.size(), false);
  }

  // The entry matched to t, or null: none has t's key (*known false) or all are taken.
  const Entry* Match(const TTriangle& t, bool* known) {
    const Key key = KeyOf(t);
    const bool forward = Forward(t);
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), Entry{key, false, -1});
    *known = first != entries_.end() && first->key == key;
    const Entry* other = nullptr;
    for (auto it = first; it != entries_.end() && it->key == key; ++it) {
      const auto at = static_cast<std::size_t>(it - entries_.begin());
      if (used_[at]) continue;
      if (it->forward == forward) return Take(at);
      if (other == nullptr) other = &*it;
    }
    return other == nullptr ? nullptr : Take(static_cast<std::size_t>(other - entries_.data()));
  }

  // The first input triangle left unmatched, or -1.
  std::int64_t FirstUnmatched() const {
    std::int64_t first = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!used_[i] && (first < 0 || entries_[i].triangle < first)) first = entries_[i].triangle;
    }
    return first;
  }

 private:
  const Entry* Take(std::size_t at) {
    used_[at] = true;
    return &entries_[at];
  }

  std::vector<Entry> entries_;
  std::vector<bool> used_;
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
  Matcher matcher(input, r.degenerate);
  const auto vertex_count = static_cast<std::int64_t>(input.vertices.size());
  for (std::size_t s = 0; s < output.strips.size() && r.mismatch.empty(); ++s) {
    for (const std::int32_t v : output.strips[s].indices) {
      if (v < 0 || v >= vertex_count) {
        r.mismatch = "strip " + std::to_string(s) + " uses vertex " + std::to_string(v) +
                     ", which the mesh does not have";
        return r;
      }
    }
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
      const Entry* entry = matcher.Match(t, &known);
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
