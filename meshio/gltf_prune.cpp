#include "meshio/gltf_prune.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>

namespace meshio {
namespace {

using Json = nlohmann::ordered_json;
using Visit = std::function<void(Json& reference)>;

// Extensions known to name no accessor or buffer view other than as visited below.
bool KnownExtension(const std::string& name) {
  static const std::set<std::string> kKnown = {"EXT_mesh_gpu_instancing", "KHR_materials_variants",
                                               "KHR_lights_punctual",     "KHR_mesh_quantization",
                                               "KHR_xmp_json_ld",         "KHR_texture_transform"};
  return kKnown.count(name) != 0;
}

Json& Items(Json& doc, const char* name) {
  // An empty array that no caller writes to: each only reads or writes the elements it
  // finds, of which it has none.
  static Json none = Json::array();
  return doc.is_object() && doc.contains(name) && doc[name].is_array() ? doc[name] : none;
}

bool OnlyKnownExtensions(const Json& object) {
  if (!object.is_object() || !object.contains("extensions")) return true;
  if (!object["extensions"].is_object()) return false;
  for (const auto& [name, value] : object["extensions"].items()) {
    if (!KnownExtension(name)) return false;
  }
  return true;
}

// Whether every object that may name an accessor or a buffer view carries only extensions
// whose names of them are known.
bool ReferencesKnown(Json& doc) {
  if (!OnlyKnownExtensions(doc)) return false;
  for (const char* array : {"nodes", "meshes", "skins", "animations", "accessors", "images",
                            "bufferViews", "buffers"}) {
    for (const Json& o : Items(doc, array)) {
      if (!OnlyKnownExtensions(o)) return false;
    }
  }
  for (Json& mesh : Items(doc, "meshes")) {
    for (const Json& p : Items(mesh, "primitives")) {
      if (!OnlyKnownExtensions(p)) return false;
    }
  }
  return true;
}

// An index as the document holds it: parsed ones are unsigned, the writer's own signed.
bool IsIndex(const Json& value) {
  return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

void Member(Json& object, const char* key, const Visit& visit) {
  if (object.is_object() && object.contains(key) && IsIndex(object[key])) visit(object[key]);
}

void Members(Json& object, const Visit& visit) {
  if (!object.is_object()) return;
  for (auto& [name, value] : object.items()) {
    if (IsIndex(value)) visit(value);
  }
}

void ForEachAccessorReference(Json& doc, const Visit& visit) {
  for (Json& mesh : Items(doc, "meshes")) {
    for (Json& p : Items(mesh, "primitives")) {
      if (p.is_object() && p.contains("attributes")) Members(p["attributes"], visit);
      Member(p, "indices", visit);
      for (Json& target : Items(p, "targets")) Members(target, visit);
    }
  }
  for (Json& skin : Items(doc, "skins")) Member(skin, "inverseBindMatrices", visit);
  for (Json& animation : Items(doc, "animations")) {
    for (Json& sampler : Items(animation, "samplers")) {
      Member(sampler, "input", visit);
      Member(sampler, "output", visit);
    }
  }
  for (Json& node : Items(doc, "nodes")) {
    if (node.is_object() && node.contains("extensions") &&
        node["extensions"].contains("EXT_mesh_gpu_instancing") &&
        node["extensions"]["EXT_mesh_gpu_instancing"].is_object() &&
        node["extensions"]["EXT_mesh_gpu_instancing"].contains("attributes"))
      Members(node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"], visit);
  }
}

void ForEachViewReference(Json& doc, const Visit& visit) {
  for (Json& accessor : Items(doc, "accessors")) {
    Member(accessor, "bufferView", visit);
    if (!accessor.is_object() || !accessor.contains("sparse") || !accessor["sparse"].is_object())
      continue;
    Json& sparse = accessor["sparse"];
    if (sparse.contains("indices")) Member(sparse["indices"], "bufferView", visit);
    if (sparse.contains("values")) Member(sparse["values"], "bufferView", visit);
  }
  for (Json& image : Items(doc, "images")) Member(image, "bufferView", visit);
}

// The views an accessor names.
std::vector<std::size_t> ViewsOf(Json& accessor) {
  std::vector<std::size_t> views;
  Json one = Json::array({accessor});
  Json holder = {{"accessors", one}};
  ForEachViewReference(holder, [&](Json& r) { views.push_back(r.get<std::size_t>()); });
  return views;
}

// Leaves out the objects of array in doc whose drop flag is set, renumbering the
// references that for_each visits.
void Drop(Json& doc, const char* array, const std::vector<bool>& drop,
          const std::function<void(Json&, const Visit&)>& for_each) {
  Json& items = doc[array];
  std::vector<std::size_t> number(items.size());
  Json kept = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    number[i] = kept.size();
    if (!drop[i]) kept.push_back(std::move(items[i]));
  }
  items = std::move(kept);
  for_each(doc, [&](Json& r) {
    const std::size_t i = r.get<std::size_t>();
    if (i < number.size()) r = number[i];
  });
}

std::vector<std::size_t> Counts(Json& doc, std::size_t n,
                                const std::function<void(Json&, const Visit&)>& for_each) {
  std::vector<std::size_t> count(n, 0);
  for_each(doc, [&](Json& r) {
    const std::size_t i = r.get<std::size_t>();
    if (i < n) ++count[i];
  });
  return count;
}

void ForEachBufferReference(Json& doc, const Visit& visit) {
  for (Json& view : Items(doc, "bufferViews")) Member(view, "buffer", visit);
}

// Bytes of an element of accessor as laid out in a buffer (matrix columns 4-byte aligned);
// 0 when its type is not known.
std::size_t ElementBytes(const Json& accessor) {
  const int component = accessor.value("componentType", 0);
  const std::size_t size = component == 5120 || component == 5121   ? 1
                           : component == 5122 || component == 5123 ? 2
                           : component == 5125 || component == 5126 ? 4
                                                                    : 0;
  const std::string type = accessor.value("type", std::string());
  static const std::pair<const char*, std::size_t> kVectors[] = {
      {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}};
  for (const auto& [name, n] : kVectors) {
    if (type == name) return n * size;
  }
  static const std::pair<const char*, std::size_t> kMatrices[] = {
      {"MAT2", 2}, {"MAT3", 3}, {"MAT4", 4}};
  for (const auto& [name, rows] : kMatrices) {
    if (type == name) return rows * ((rows * size + 3) / 4 * 4);
  }
  return 0;
}

// Cuts each view that only accessors name down to the span its accessors read, start and
// end moved by whole 4-byte steps, so that the bytes of a replaced accessor that shared its
// view with others go too when they lay at either end of it.
void TrimViews(Json& doc) {
  Json& views = Items(doc, "bufferViews");
  std::vector<bool> other(views.size(), false);  // named by an image or a sparse accessor
  for (Json& image : Items(doc, "images")) {
    Member(image, "bufferView", [&](Json& r) {
      if (r.get<std::size_t>() < other.size()) other[r.get<std::size_t>()] = true;
    });
  }
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> lo(views.size(), kNone), hi(views.size(), 0);
  for (Json& accessor : Items(doc, "accessors")) {
    if (!accessor.is_object() || !accessor.contains("bufferView") ||
        !IsIndex(accessor["bufferView"]))
      continue;
    const std::size_t v = accessor["bufferView"].get<std::size_t>();
    if (v >= views.size()) continue;
    if (accessor.contains("sparse")) {
      for (const char* part : {"indices", "values"}) {
        if (accessor["sparse"].is_object() && accessor["sparse"].contains(part))
          Member(accessor["sparse"][part], "bufferView", [&](Json& r) {
            if (r.get<std::size_t>() < other.size()) other[r.get<std::size_t>()] = true;
          });
      }
    }
    const std::size_t element = ElementBytes(accessor);
    const std::size_t count = accessor.value("count", std::size_t{0});
    const std::size_t stride = views[v].value("byteStride", element);
    if (element == 0 || count == 0 ||
        (accessor.contains("byteOffset") && !IsIndex(accessor["byteOffset"]))) {
      other[v] = true;
      continue;
    }
    const std::size_t begin = accessor.value("byteOffset", std::size_t{0});
    lo[v] = std::min(lo[v], begin);
    hi[v] = std::max(hi[v], begin + stride * (count - 1) + element);
  }
  // A view is cut, and its accessors' offsets follow, only where they all lie inside it.
  std::vector<std::size_t> cut(views.size(), 0);
  for (std::size_t v = 0; v < views.size(); ++v) {
    if (other[v] || lo[v] == kNone || !views[v].is_object()) continue;
    const std::size_t length = views[v].value("byteLength", std::size_t{0});
    const std::size_t end = std::min(length, (hi[v] + 3) / 4 * 4);
    cut[v] = lo[v] / 4 * 4;
    if (hi[v] > length || (cut[v] == 0 && end == length)) {
      cut[v] = 0;
      continue;
    }
    views[v]["byteOffset"] = views[v].value("byteOffset", std::size_t{0}) + cut[v];
    views[v]["byteLength"] = end - cut[v];
  }
  for (Json& accessor : Items(doc, "accessors")) {
    if (!accessor.is_object() || !accessor.contains("bufferView") ||
        !IsIndex(accessor["bufferView"]))
      continue;
    const std::size_t v = accessor["bufferView"].get<std::size_t>();
    if (v < views.size() && cut[v] != 0)
      accessor["byteOffset"] = accessor.value("byteOffset", std::size_t{0}) - cut[v];
  }
}

// Moves the parts of each owned buffer that views name to its front, merged where they
// touch, each starting at its old offset modulo 4; the views follow. In place, so that the
// bytes are not held twice and keep their block (a .glb is put together in it): a part
// never moves past where it was, as the parts before it only shrink.
void Compact(Json& doc, std::vector<std::optional<std::string>>& bytes) {
  Json& views = Items(doc, "bufferViews");
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    if (!bytes[b]) continue;
    struct Range {
      std::size_t begin, end, view;
    };
    std::vector<Range> ranges;
    for (std::size_t v = 0; v < views.size(); ++v) {
      Json& view = views[v];
      if (!view.is_object() || !view.contains("buffer") || !IsIndex(view["buffer"]) ||
          view["buffer"].get<std::size_t>() != b)
        continue;
      const std::size_t offset = view.value("byteOffset", std::size_t{0});
      const std::size_t length = view.value("byteLength", std::size_t{0});
      if (offset > bytes[b]->size() || length > bytes[b]->size() - offset) return;  // as it was
      ranges.push_back({offset, offset + length, v});
    }
    if (ranges.empty()) continue;
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& x, const Range& y) { return x.begin < y.begin; });
    std::string& data = *bytes[b];
    std::size_t at = 0;  // the end of what is kept so far
    std::size_t block_begin = 0, block_end = 0, shift_to = 0;
    bool open = false;
    auto flush = [&] {
      if (!open) return;
      std::memmove(data.data() + shift_to, data.data() + block_begin, block_end - block_begin);
      at = shift_to + (block_end - block_begin);
    };
    for (const Range& r : ranges) {
      if (!open || r.begin > block_end) {
        flush();
        // Between the kept bytes and this part lies nothing a view names.
        const std::size_t pad = (r.begin % 4 + 4 - at % 4) % 4;
        std::memset(data.data() + at, 0, pad);
        at += pad;
        block_begin = r.begin;
        block_end = r.end;
        shift_to = at;
        open = true;
      } else {
        block_end = std::max(block_end, r.end);
      }
      views[r.view]["byteOffset"] = shift_to + (r.begin - block_begin);
    }
    flush();
    data.resize(at);
    data.append((4 - at % 4) % 4, '\0');
    doc["buffers"][b]["byteLength"] = data.size();
  }
}

}  // namespace

void PruneGltf(Json& doc, const PruneCandidates& candidates,
               std::vector<std::optional<std::string>>& bytes) {
  if (!doc.is_object() || !ReferencesKnown(doc)) return;
  const std::size_t accessors = Items(doc, "accessors").size();
  const std::size_t view_count = Items(doc, "bufferViews").size();
  std::vector<bool> view_candidate(view_count, false);
  for (const std::size_t v : candidates.views) {
    if (v < view_count) view_candidate[v] = true;
  }
  const std::vector<std::size_t> used = Counts(doc, accessors, ForEachAccessorReference);
  std::vector<bool> drop_accessor(accessors, false);
  for (const std::size_t a : candidates.accessors) {
    if (a >= accessors || used[a] != 0 || drop_accessor[a]) continue;
    drop_accessor[a] = true;
    for (const std::size_t v : ViewsOf(doc["accessors"][a])) {
      if (v < view_count) view_candidate[v] = true;
    }
  }
  if (std::find(drop_accessor.begin(), drop_accessor.end(), true) != drop_accessor.end())
    Drop(doc, "accessors", drop_accessor, ForEachAccessorReference);
  const std::vector<std::size_t> named = Counts(doc, view_count, ForEachViewReference);
  std::vector<bool> drop_view(view_count, false);
  bool any_view = false;
  for (std::size_t v = 0; v < view_count; ++v) {
    drop_view[v] = view_candidate[v] && named[v] == 0;
    any_view = any_view || drop_view[v];
  }
  bytes.resize(Items(doc, "buffers").size());
  const std::vector<std::size_t> before = Counts(doc, bytes.size(), ForEachBufferReference);
  if (any_view) Drop(doc, "bufferViews", drop_view, ForEachViewReference);
  const std::vector<std::size_t> after = Counts(doc, bytes.size(), ForEachBufferReference);
  if (std::find(drop_accessor.begin(), drop_accessor.end(), true) != drop_accessor.end())
    TrimViews(doc);
  Compact(doc, bytes);
  // A buffer without views in the input stays, as everything else the writer did not touch.
  std::vector<bool> drop_buffer(bytes.size(), false);
  bool any_buffer = false;
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    drop_buffer[b] = bytes[b].has_value() && before[b] != 0 && after[b] == 0;
    any_buffer = any_buffer || drop_buffer[b];
  }
  if (!any_buffer) return;
  Drop(doc, "buffers", drop_buffer, ForEachBufferReference);
  std::vector<std::optional<std::string>> kept;
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    if (!drop_buffer[b]) kept.push_back(std::move(bytes[b]));
  }
  bytes = std::move(kept);
}

}  // namespace meshio
