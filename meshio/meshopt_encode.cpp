#include "meshio/meshopt_encode.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>

#include "meshio/error.h"
#include "meshio/gltf_accessor.h"

namespace meshio {

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kExtension = "EXT_meshopt_compression";

// INDICES mode as meshopt_encodeIndexSequence, TRIANGLES mode as meshopt_encodeIndexBuffer
// (which may start a triangle at another corner, keeping its winding).
std::string EncodeIndices(const std::uint8_t* data, std::size_t count, std::size_t stride,
                          bool triangles) {
  std::vector<unsigned int> indices(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (stride == 2) {
      std::uint16_t v = 0;
      std::memcpy(&v, data + i * 2, 2);
      indices[i] = v;
    } else {
      std::memcpy(&indices[i], data + i * 4, 4);
    }
  }
  const unsigned int largest =
      indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  // The extension defines the index codecs' version 1 (headers 0xd1 and 0xe1); meshoptimizer
  // 0.18 writes version 0 unless told.
  meshopt_encodeIndexVersion(1);
  const auto out_bytes = [](std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); };
  const std::size_t vertices = std::size_t{largest} + 1;
  if (triangles) {
    std::string out(meshopt_encodeIndexBufferBound(count, vertices), '\0');
    out.resize(meshopt_encodeIndexBuffer(out_bytes(out), out.size(), indices.data(), count));
    return out;
  }
  std::string out(meshopt_encodeIndexSequenceBound(count, vertices), '\0');
  out.resize(meshopt_encodeIndexSequence(out_bytes(out), out.size(), indices.data(), count));
  return out;
}

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// The index a glTF reference holds, or none for a value that is not one.
std::optional<std::size_t> Index(const Json& value) {
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0) return std::nullopt;
  return value.get<std::size_t>();
}

// Counts every "bufferView" named anywhere but in an accessor's own bufferView (images,
// sparse accessors, extensions): those views stay as they are.
void CountOtherNames(const Json& value, std::vector<bool>& named) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() == "bufferView") {
        const std::optional<std::size_t> v = Index(it.value());
        if (v && *v < named.size()) named[*v] = true;
      } else {
        CountOtherNames(it.value(), named);
      }
    }
  } else if (value.is_array()) {
    for (const Json& item : value) CountOtherNames(item, named);
  }
}

// What a view holds once its accessors are seen: the mode and stride it can be compressed
// with, or none.
struct ViewUse {
  bool usable = true;
  bool indices = false;
  bool attributes = false;
  // Its index accessors are all of triangle lists, each whole triangles from a triangle's
  // start in the view: TRIANGLES mode may rotate each triangle of the view.
  bool triangle_lists = true;
  std::size_t element = 0;  // the accessors' element size; 0 until one is seen
  std::size_t extent = 0;   // where the last of its accessors' bytes ends
  int index_type = 0;
};

// How the primitives name an accessor as their indices.
enum class IndexUse { kNone, kTriangleLists, kOther };

std::vector<IndexUse> IndexAccessors(const Json& doc) {
  std::vector<IndexUse> uses(doc.contains("accessors") ? doc["accessors"].size() : 0,
                             IndexUse::kNone);
  if (!doc.contains("meshes")) return uses;
  for (const Json& mesh : doc["meshes"]) {
    if (!mesh.contains("primitives")) continue;
    for (const Json& p : mesh["primitives"]) {
      const std::optional<std::size_t> a =
          p.contains("indices") ? Index(p["indices"]) : std::nullopt;
      if (!a || *a >= uses.size()) continue;
      const bool list = p.value("mode", 4) == 4;
      if (uses[*a] == IndexUse::kNone || !list)
        uses[*a] = list ? IndexUse::kTriangleLists : IndexUse::kOther;
    }
  }
  return uses;
}

std::vector<ViewUse> ViewUses(const Json& doc) {
  const std::size_t views = doc["bufferViews"].size();
  std::vector<ViewUse> uses(views);
  std::vector<bool> other(views, false);
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "accessors" && it.value().is_array()) {
      for (const Json& a : it.value()) {
        for (auto f = a.begin(); f != a.end(); ++f) {
          if (f.key() != "bufferView") CountOtherNames(f.value(), other);
        }
      }
    } else {
      CountOtherNames(it.value(), other);
    }
  }
  const std::vector<IndexUse> index_accessors = IndexAccessors(doc);
  if (doc.contains("accessors")) {
    for (std::size_t i = 0; i < doc["accessors"].size(); ++i) {
      const Json& a = doc["accessors"][i];
      const std::optional<std::size_t> v =
          a.contains("bufferView") ? Index(a["bufferView"]) : std::nullopt;
      if (!v || *v >= views) continue;
      ViewUse& use = uses[*v];
      const int type = a.value("componentType", 0);
      const std::size_t element = ComponentSize(type) * VectorComponents(a.value("type", ""));
      if (element == 0 || (use.element != 0 && use.element != element)) use.usable = false;
      use.element = element;
      use.extent = std::max(use.extent, a.value("byteOffset", std::size_t{0}) +
                                            a.value("count", std::size_t{0}) * element);
      if (index_accessors[i] != IndexUse::kNone) {
        use.indices = true;
        if (use.index_type != 0 && use.index_type != type) use.usable = false;
        use.index_type = type;
        const std::size_t triangle = 3 * element;
        if (index_accessors[i] != IndexUse::kTriangleLists ||
            a.value("count", std::size_t{1}) % 3 != 0 || triangle == 0 ||
            a.value("byteOffset", std::size_t{0}) % triangle != 0) {
          use.triangle_lists = false;
        }
      } else {
        use.attributes = true;
      }
    }
  }
  for (std::size_t v = 0; v < views; ++v) {
    if (other[v] || (uses[v].indices && uses[v].attributes) ||
        (!uses[v].indices && !uses[v].attributes)) {
      uses[v].usable = false;
    }
  }
  return uses;
}

const char* ModeName(MeshoptMode mode) {
  return mode == MeshoptMode::kIndices     ? "INDICES"
         : mode == MeshoptMode::kTriangles ? "TRIANGLES"
                                           : "ATTRIBUTES";
}

void Pad(std::string& s) { s.append(Align4(s.size()) - s.size(), '\0'); }

void NameExtension(Json& doc, const char* list) {
  if (!doc.contains(list)) doc[list] = Json::array();
  for (const Json& name : doc[list]) {
    if (name == kExtension) return;
  }
  doc[list].push_back(kExtension);
}

// The mode and stride view can be compressed with, and the bytes of it to compress (length:
// the view's, or for triangle lists the accessors' whole triangles without the padding that
// writers put after them), or false.
bool Fit(const Json& view, const ViewUse& use, MeshoptMode& mode, std::size_t& stride,
         std::size_t& length) {
  if (!use.usable || view.contains("extensions")) return false;
  length = view.value("byteLength", std::size_t{0});
  if (use.indices) {
    if (view.contains("byteStride")) return false;
    stride = use.index_type == 5123 ? 2 : use.index_type == 5125 ? 4 : 0;
    mode = MeshoptMode::kIndices;
    // The extension's mode for triangle lists, which takes fewer bytes than INDICES.
    const std::size_t triangle = 3 * stride;
    if (use.triangle_lists && triangle != 0 && use.extent <= length &&
        (length % triangle == 0 || use.extent % triangle == 0)) {
      mode = MeshoptMode::kTriangles;
      if (length % triangle != 0) length = use.extent;
    }
  } else {
    mode = MeshoptMode::kAttributes;
    stride = view.value("byteStride", use.element);
    if (stride % 4 != 0 || stride > 256) return false;
  }
  return stride != 0 && length != 0 && length % stride == 0;
}

}  // namespace

std::string EncodeMeshoptView(const std::uint8_t* data, std::size_t count, std::size_t stride,
                              MeshoptMode mode) {
  if (mode == MeshoptMode::kIndices || mode == MeshoptMode::kTriangles) {
    if (stride != 2 && stride != 4) throw Error("meshopt indices are 2 or 4 bytes each");
    if (mode == MeshoptMode::kTriangles && count % 3 != 0)
      throw Error("meshopt triangles take a count of indices divisible by 3");
    return EncodeIndices(data, count, stride, mode == MeshoptMode::kTriangles);
  }
  if (mode != MeshoptMode::kAttributes || stride == 0 || stride % 4 != 0 || stride > 256) {
    throw Error("meshopt attributes take a stride of a multiple of 4 bytes, at most 256");
  }
  std::string out(meshopt_encodeVertexBufferBound(count, stride), '\0');
  out.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                                        data, count, stride));
  return out;
}

void CompressGltfViews(Json& doc, std::vector<std::optional<std::string>>& bytes) {
  if (!doc.contains("bufferViews") || !doc.contains("buffers")) return;
  Json& views = doc["bufferViews"];
  const std::vector<ViewUse> uses = ViewUses(doc);
  const std::size_t buffer_count = bytes.size();
  bool compressed_any = false;
  for (std::size_t b = 0; b < buffer_count; ++b) {
    if (!bytes[b]) continue;
    const std::string& old = *bytes[b];
    std::string rebuilt;
    std::size_t fallback_size = 0;
    std::vector<std::pair<std::size_t, Json>> moved;  // view, its extension object
    for (std::size_t v = 0; v < views.size(); ++v) {
      Json& view = views[v];
      if (!view.contains("buffer") || Index(view["buffer"]) != b) continue;
      const std::size_t offset = view.value("byteOffset", std::size_t{0});
      const std::size_t length = view.value("byteLength", std::size_t{0});
      if (offset > old.size() || length > old.size() - offset) {
        throw Error("buffer view " + std::to_string(v) + " lies outside its buffer");
      }
      const auto* data = reinterpret_cast<const std::uint8_t*>(old.data()) + offset;
      MeshoptMode mode{};
      std::size_t stride = 0, packed = 0;
      std::string encoded;
      if (Fit(view, uses[v], mode, stride, packed)) {
        encoded = EncodeMeshoptView(data, packed / stride, stride, mode);
      }
      if (encoded.empty() || encoded.size() >= length) {
        // The view's bytes keep their offset modulo 4, which their accessors' alignment needs.
        while (rebuilt.size() % 4 != offset % 4) rebuilt.push_back('\0');
        view["byteOffset"] = rebuilt.size();
        rebuilt.append(old, offset, length);
        continue;
      }
      Pad(rebuilt);
      Json extension = {
          {"buffer", b},          {"byteOffset", rebuilt.size()}, {"byteLength", encoded.size()},
          {"byteStride", stride}, {"count", packed / stride},     {"mode", ModeName(mode)}};
      rebuilt += encoded;
      fallback_size = Align4(fallback_size);
      view["byteOffset"] = fallback_size;
      view["byteLength"] = packed;
      fallback_size += packed;
      moved.emplace_back(v, std::move(extension));
    }
    if (moved.empty()) continue;
    const std::size_t fallback = doc["buffers"].size();
    doc["buffers"].push_back(
        {{"byteLength", fallback_size}, {"extensions", {{kExtension, {{"fallback", true}}}}}});
    bytes.emplace_back(std::nullopt);
    for (auto& [v, extension] : moved) {
      views[v]["buffer"] = fallback;
      if (views[v].value("byteOffset", std::size_t{1}) == 0) views[v].erase("byteOffset");
      views[v]["extensions"] = {{kExtension, std::move(extension)}};
    }
    Pad(rebuilt);
    bytes[b] = std::move(rebuilt);
    compressed_any = true;
  }
  if (!compressed_any) return;
  NameExtension(doc, "extensionsUsed");
  NameExtension(doc, "extensionsRequired");
}

}  // namespace meshio
