/*
 * Judges one run of the module by comparing what it returned with the input the host handed over.
 * CheckStripped and CheckRefused chain small checks that return "" or the first fault found, and
 * stop there. In CheckStripped the order matters: CheckCopy proves the output's counts and arrays
 * equal to the input's before CheckCover takes the output's own triangles as the truth for its
 * strips. No state is kept between calls, and the input must not have been released yet.
 */
#include "tests/soak/soak_check.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tests/module/stderr_capture.h"

namespace lintavor::soak {
namespace {

using TKey = std::array<std::int32_t, 3>;

// CheckCover drops such triangles on both sides, so a strip may repeat a vertex to turn or join: 4
// 4 5 counts for nothing.
bool Degenerate(const TKey& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

// A key that ignores winding: (2,0,1) and (0,2,1) both become (0,1,2).
TKey Sorted(TKey t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Starts at the least vertex: equal for the same triangle with the same winding.
TKey Rotated(const TKey& t) {
  // (5,2,7) becomes (2,7,5), while its mirror image (2,5,7) stays as it is.
  const auto first = static_cast<std::size_t>(std::min_element(t.begin(), t.end()) - t.begin());
  return {t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
}

// Compares bytes, not values, so 0.0 and -0.0 differ. Length 0 never reaches memcmp, which must
// not be given a null pointer.
template <class E>
bool SameArray(const E* a, const E* b) {
  const std::int32_t n = Length(a);
  return n == Length(b) &&
         (n == 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(E)) == 0);
}

// Without a block the module forces.
bool Forces(const TSoakInput& in) {
  // Any nonzero Force counts. The block's record is read unchecked, so this is only for sound
  // inputs.
  return in.Block.Block == nullptr || in.Block.Block->Data.get()->Force != 0;
}

std::string CheckCopy(const TTriStrips& in, const TTriStrips& out) {
  if (out.VertexCount != in.VertexCount || out.TriangleCount != in.TriangleCount) {
    return "the counts differ from the input's";
  }
  if (out.HasNormals != in.HasNormals) return "HasNormals differs from the input's";
  if (!SameArray(out.Vertices.get(), in.Vertices.get())) return "the vertices differ";
  if (!SameArray(out.Triangles.get(), in.Triangles.get())) return "the triangles differ";
  // With HasNormals 0 the output must have no normals at all, even where the input carries a stray
  // array.
  if (in.HasNormals != 0 ? !SameArray(out.Normals.get(), in.Normals.get())
                         : out.Normals.get() != nullptr) {
    return "the normals are not what HasNormals asks for";
  }
  if (!SameArray(out.AuxA.get(), in.AuxA.get())) return "AuxA is not a copy";
  if (out.AuxB.get() != nullptr || out.AuxC.get() != nullptr) return "AuxB or AuxC is not empty";
  if (std::memcmp(out.AuxBlock, in.AuxBlock, sizeof in.AuxBlock) != 0) return "AuxBlock differs";
  return "";
}

std::string CheckKeptStrips(const TTriStrips& in, const TTriStrips& out) {
  // The output list must be exactly StripCount long, with no spare entries behind the counted
  // ones.
  if (out.StripCount != in.StripCount || Length(out.Strips.get()) != in.StripCount) {
    return "the input's strips were not kept as they are";
  }
  for (std::int32_t i = 0; i < in.StripCount; ++i) {
    const TStrip& a = in.Strips.get()[i];
    const TStrip& b = out.Strips.get()[i];
    bool same_colour = true;
    for (int c = 0; c < 4; ++c) same_colour = same_colour && a.Color[c] == b.Color[c];
    if (a.Count != b.Count || !same_colour || !SameArray(a.Vertices.get(), b.Vertices.get())) {
      return "kept strip " + std::to_string(i) + " differs from the input's";
    }
  }
  return "";
}

// Every counted strip read three at a time, odd positions flipped, against the mesh.
std::string CheckCover(const TTriStrips& mesh, bool oriented) {
  std::vector<TKey> want, got;
  const TTriangle* t = mesh.Triangles;
  for (std::int32_t i = 0; i < mesh.TriangleCount; ++i) {
    const TKey key{t[i][0], t[i][1], t[i][2]};
    if (!Degenerate(key)) want.push_back(key);
  }
  // Tested before the strips are read, since the count says how many of them to read.
  if (mesh.StripCount < 0 || mesh.StripCount > Length(mesh.Strips.get())) {
    return "StripCount " + std::to_string(mesh.StripCount) + " does not fit Strips";
  }
  for (const auto& strip : testing::StripVertices(mesh)) {
    for (const std::int32_t v : strip) {
      if (v < 0 || v >= mesh.VertexCount) return "a strip uses vertex " + std::to_string(v);
    }
    for (std::size_t p = 0; p + 2 < strip.size(); ++p) {
      TKey key{strip[p], strip[p + 1], strip[p + 2]};
      // Strip 0 1 2 3 gives (0,1,2), then (1,2,3) at position 1, which is flipped to (2,1,3) to
      // keep the winding.
      if (p % 2 == 1) std::swap(key[0], key[1]);
      if (!Degenerate(key)) got.push_back(key);
    }
  }
  // Takes the keys by value, so want and got survive for the second comparison. Sorted lists
  // compare as multisets: a triangle the mesh holds twice must come up twice in the strips.
  const auto normalise = [](std::vector<TKey> keys, TKey (*form)(const TKey&)) {
    for (TKey& k : keys) k = form(k);
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  // Sorted takes its key by value and so does not match the type of form; this wrapper does.
  const auto sorted = [](const TKey& k) { return Sorted(k); };
  if (normalise(want, sorted) != normalise(got, sorted)) {
    return "the strips do not hold each triangle exactly once";
  }
  if (oriented && normalise(want, Rotated) != normalise(got, Rotated)) {
    return "the strips change a triangle's winding";
  }
  return "";
}

std::string CheckBuiltStrips(const TTriStrips& mesh) {
  if (mesh.TriangleCount > 0 && mesh.StripCount <= 0) return "no strips were built";
  // The smaller bound keeps the loop inside the list when StripCount is too large; CheckCover
  // reports that mismatch afterwards.
  for (std::int32_t i = 0; i < std::min(mesh.StripCount.get(), Length(mesh.Strips.get())); ++i) {
    const TStrip& strip = mesh.Strips.get()[i];
    if (strip.Count < 3 || strip.Count != Length(strip.Vertices.get())) {
      return "strip " + std::to_string(i) + " has Count " + std::to_string(strip.Count) +
             " for a list of " + std::to_string(Length(strip.Vertices.get()));
    }
    // r / 3 + 0.5 for r in [0, 1), stored as a float: it may round up to the float
    // nearest 5/6, which still lies below 5/6.
    for (int c = 0; c < 3; ++c) {
      // Written as a negated range so that a NaN fails as well.
      if (!(strip.Color[c] >= 0.5f && strip.Color[c] < 5.0 / 6.0)) {
        return "strip " + std::to_string(i) + " has colour component " + std::to_string(c) + " = " +
               std::to_string(strip.Color[c]) + ", not a light colour";
      }
    }
    if (strip.Color[3] != 0.0f) return "strip " + std::to_string(i) + " has a fourth component";
  }
  return "";
}

// Needs the snapshot that was taken before the run.
std::string CheckInputKept(const TSoakInput& in, const testing::TSnapshot& before) {
  if (in.Input.Item->Mark != 0) return "the first input item's Mark is not 0";
  if (testing::Snapshot(in.Input, in.Block.Block) != before) return "the host's input changed";
  return "";
}

}  // namespace

std::string CheckStripped(const TSoakInput& in, const TDataList* output,
                          const testing::TSnapshot& before,
                          const std::vector<std::string>& report) {
  if (!report.empty()) return "the run reported: " + report.front();
  if (output == nullptr) return "the run gave no list";
  const TDataItem* item = output->Items;
  if (output->Count != 1 || item == nullptr || item->DataType != kTriStripsDataType ||
      item->Attr != 4 || item->ExtraA != 0 || item->ExtraB != 0) {
    return "the output list is not one item of code 23";
  }
  const auto* mesh = static_cast<const TTriStrips*>(item->Data.get());
  // The host releases output and input separately, so the two must not share a mesh.
  if (mesh == nullptr || mesh == in.Input.Mesh) return "the output item holds no new mesh";
  const TTriStrips& input = *in.Input.Mesh;
  std::string failure = CheckInputKept(in, before);
  if (failure.empty()) failure = CheckCopy(input, *mesh);
  const bool kept = !Forces(in) && input.StripCount > 0;
  if (failure.empty()) failure = kept ? CheckKeptStrips(input, *mesh) : CheckBuiltStrips(*mesh);
  // Kept strips are held to the same cover, which works because Decorate gives one strip per
  // triangle in the triangle's own vertex order.
  if (failure.empty()) failure = CheckCover(*mesh, in.Oriented);
  return failure;
}

std::string CheckRefused(const TSoakInput& in, const TDataList* output,
                         const testing::TSnapshot& before, const std::vector<std::string>& report) {
  if (output != nullptr) return "the flawed input gave a list";
  if (!testing::HoldsInOrder(report, *in.RefusalLines)) {
    // Quotes the last expected line, whichever one was missing or out of order.
    return "the report lacks the line \"" + in.RefusalLines->back() + "\"";
  }
  // The snapshot was taken after the flaw was planted, so the flaw itself must also be left as it
  // was.
  return CheckInputKept(in, before);
}

}  // namespace lintavor::soak
