/*
 * Turns a mesh's strips into counts and ratios, and combines such figures over several meshes.
 * MeasureStrips fills one record in a single pass over the strips; AddStats folds records into a
 * running total and works the ratios out anew instead of adding them. The remaining functions map
 * index forms to words and back, and pick the count that belongs to a form.
 */
#include "host/stats.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/index_buffer.h"
#include "host/strip_walk.h"

namespace orvu {

StripStats MeasureStrips(const Mesh& mesh) {
  StripStats s;
  s.triangles = static_cast<std::int64_t>(mesh.triangles.size());
  s.vertices = static_cast<std::int64_t>(mesh.vertices.size());
  s.strips = static_cast<std::int64_t>(mesh.strips.size());
  std::int64_t strip_triangles = 0;
  // Start of each strip and the end of the last, so one entry more than there are strips: lengths
  // 3 and 5 give {0, 3, 8}.
  std::vector<std::size_t> offsets{0};
  for (const Strip& strip : mesh.strips) {
    offsets.push_back(offsets.back() + strip.indices.size());
    const auto n = static_cast<std::int64_t>(strip.indices.size());
    std::int64_t real = 0;
    ForEachStripTriangle(strip, [&](const TTriangle&, std::size_t) { ++real; });
    s.strip_indices += n;
    // A strip of n entries has n - 2 windows of three, and those not visited are degenerate: 0 1 2
    // 1 3 has 3 windows, 2 real, so 1 swap. The max keeps a strip of fewer than 2 entries from
    // counting negative.
    s.swap_vertices += std::max<std::int64_t>(n - 2, 0) - real;
    s.longest = std::max(s.longest, real);
    strip_triangles += real;
  }
  s.joined_indices =
      static_cast<std::int64_t>(lintavor::JoinedIndexCount(offsets.data(), mesh.strips.size()));
  s.restart_indices =
      static_cast<std::int64_t>(lintavor::RestartIndexCount(offsets.data(), mesh.strips.size()));
  if (s.strips > 0) s.mean = static_cast<double>(strip_triangles) / static_cast<double>(s.strips);
  if (s.triangles > 0) {
    s.indices_per_triangle =
        static_cast<double>(s.strip_indices) / static_cast<double>(s.triangles);
  }
  return s;
}

void AddStats(StripStats& total, const StripStats& part) {
  const std::int64_t strips = total.strips + part.strips;
  if (strips > 0) {
    // Weighted by strip counts, so this must run before total.strips is overwritten: 2 strips of
    // mean 3 and 1 of mean 6 give 12 / 3 = 4.
    total.mean = (total.mean * static_cast<double>(total.strips) +
                  part.mean * static_cast<double>(part.strips)) /
                 static_cast<double>(strips);
  }
  total.triangles += part.triangles;
  total.vertices += part.vertices;
  total.strips = strips;
  total.strip_indices += part.strip_indices;
  total.swap_vertices += part.swap_vertices;
  total.joined_indices += part.joined_indices;
  total.restart_indices += part.restart_indices;
  total.longest = std::max(total.longest, part.longest);
  // Needs the sums updated above.
  total.indices_per_triangle = total.triangles > 0 ? static_cast<double>(total.strip_indices) /
                                                         static_cast<double>(total.triangles)
                                                   : 0;
}

namespace {

// By the order of IndexForm.
constexpr const char* kIndexFormNames[] = {"joined", "restart", "separate"};

}  // namespace

const char* IndexFormName(IndexForm form) {
  return kIndexFormNames[static_cast<std::size_t>(form)];
}

std::optional<IndexForm> IndexFormNamed(const std::string& word) {
  for (std::size_t i = 0; i < std::size(kIndexFormNames); ++i) {
    // The position in the table is the enum's value, so both must keep the same order.
    if (word == kIndexFormNames[i]) return static_cast<IndexForm>(i);
  }
  return std::nullopt;
}

std::int64_t IndexCount(const StripStats& s, IndexForm form) {
  switch (form) {
    case IndexForm::kJoined:
      return s.joined_indices;
    case IndexForm::kRestart:
      return s.restart_indices;
    case IndexForm::kSeparate:
      return s.strip_indices;
  }
  return s.joined_indices;
}

}  // namespace orvu
