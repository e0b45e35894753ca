/*
 * Rewrites a glTF JSON document so that its meshopt and Draco data become plain buffer views.
 * DecompressGltf runs the meshopt pass over the views, then the Draco pass over the primitives;
 * both read source bytes through one Store, append their output to it, and point views at a buffer
 * that joins the document only afterwards, as a base64 data URI. Buffers that only compressed data
 * named and extension names left without a use are then removed. The document is changed in place,
 * so an Error can leave it partly rewritten.
 */
#include "meshio/gltf_decompress.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "meshio/draco_decode.h"
#include "meshio/error.h"
#include "meshio/gltf_accessor.h"
#include "meshio/meshopt_decode.h"

// tinygltf's base64 encoder, built in tiny_gltf.cpp: its header declares it only in the
// part that holds the implementation.
namespace tinygltf {
std::string base64_encode(unsigned char const* bytes, unsigned int length);
}

namespace meshio {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMeshopt[] = {"EXT_meshopt_compression", "KHR_meshopt_compression"};
constexpr const char* kDraco = "KHR_draco_mesh_compression";

std::size_t Align4(std::size_t n) { return (n + 3) / 4 * 4; }

// Tests each level first, since nlohmann::json does not allow a const lookup of a missing key with
// operator[]; callers use it before they reach into extensions.
bool Has(const Json& object, const char* extension) {
  return object.is_object() && object.contains("extensions") && object["extensions"].is_object() &&
         object["extensions"].contains(extension);
}

// Call it only after Has: operator[] on a mutable object would otherwise create the key. An
// emptied extensions object goes too.
void Drop(Json& object, const char* extension) {
  object["extensions"].erase(extension);
  if (object["extensions"].empty()) object.erase("extensions");
}

Json& Array(Json& doc, const char* name) {
  // An empty array that no caller writes to: each only reads or writes the elements it
  // finds, of which it has none.
  static Json none = Json::array();
  return doc.contains(name) && doc[name].is_array() ? doc[name] : none;
}

// Parsed negative and fractional numbers fail the test. An index stored from a std::size_t counts
// as unsigned, so values written by one pass can be read by the next.
std::size_t Unsigned(const Json& object, const char* key, const std::string& what) {
  if (!object.contains(key) || !object[key].is_number_unsigned())
    throw Error(what + " has no " + key + " that is a whole number");
  return object[key].get<std::size_t>();
}

std::size_t UnsignedOr(const Json& object, const char* key, std::size_t otherwise,
                       const std::string& what) {
  return object.contains(key) ? Unsigned(object, key, what) : otherwise;
}

// The file's buffers, each read once, and the decoded bytes as they grow.
class Store {
 public:
  // decoded_buffer is the index the decoded bytes will have once they are added to the document.
  // read is kept by reference and must outlive the Store.
  Store(const BufferBytes& read, std::size_t decoded_buffer)
      : read_(read), decoded_buffer_(decoded_buffer) {}

  // length bytes of buffer b from offset, checked against it.
  const std::uint8_t* Bytes(std::size_t b, std::size_t offset, std::size_t length,
                            const std::string& what) {
    // A pointer into a file buffer stays good, since a map does not move its entries. One into
    // decoded_ can dangle after the next Add, so callers finish decoding before they add.
    const std::string* bytes = &decoded_;
    if (b != decoded_buffer_) {
      auto it = buffers_.find(b);
      if (it == buffers_.end()) it = buffers_.emplace(b, read_(b)).first;
      bytes = &it->second;
    }
    if (offset > bytes->size() || length > bytes->size() - offset)
      throw Error(what + " reaches past the end of buffer " + std::to_string(b));
    return reinterpret_cast<const std::uint8_t*>(bytes->data()) + offset;
  }

  // Appends bytes, 4-byte aligned; returns their offset in the decoded buffer.
  std::size_t Add(const std::uint8_t* bytes, std::size_t n) {
    // Pads the old content, not the new: with 10 bytes held, 2 zeros go in and the new bytes start
    // at 12.
    decoded_.append(Align4(decoded_.size()) - decoded_.size(), '\0');
    const std::size_t at = decoded_.size();
    decoded_.append(reinterpret_cast<const char*>(bytes), n);
    return at;
  }

  const std::string& decoded() const { return decoded_; }
  std::size_t decoded_buffer() const { return decoded_buffer_; }

 private:
  const BufferBytes& read_;
  std::size_t decoded_buffer_;
  std::map<std::size_t, std::string> buffers_;
  std::string decoded_;
};

// Each compressed view keeps its index, so accessors that name it need no change; only its buffer,
// offset and length are replaced. held_compressed notes the source buffers for DropUnnamedBuffers.
void DecodeMeshoptViews(Json& doc, Store& store, std::vector<bool>& held_compressed,
                        std::vector<std::string>& decoded) {
  Json& views = Array(doc, "bufferViews");
  for (std::size_t v = 0; v < views.size(); ++v) {
    for (const char* name : kMeshopt) {
      if (!Has(views[v], name)) continue;
      const std::string what = "buffer view " + std::to_string(v) + "'s " + name;
      const Json& e = views[v]["extensions"][name];
      if (!e.is_object()) throw Error(what + " is not an object");
      MeshoptMode mode;
      MeshoptFilter filter = MeshoptFilter::kNone;
      if (!e.contains("mode") || !e["mode"].is_string() ||
          !ParseMeshoptMode(e["mode"].get<std::string>(), mode))
        throw Error(what + " has no mode that orvu knows");
      if (e.contains("filter") &&
          (!e["filter"].is_string() || !ParseMeshoptFilter(e["filter"].get<std::string>(), filter)))
        throw Error(what + " has a filter that orvu does not know");
      const std::size_t count = Unsigned(e, "count", what),
                        stride = Unsigned(e, "byteStride", what),
                        length = Unsigned(e, "byteLength", what);
      const std::size_t source = Unsigned(e, "buffer", what);
      const std::uint8_t* bytes =
          store.Bytes(source, UnsignedOr(e, "byteOffset", 0, what), length, what);
      // source can also be the decoded buffer's index, which lies one past the end of
      // held_compressed.
      if (source < held_compressed.size()) held_compressed[source] = true;
      const std::vector<std::uint8_t> out = [&] {
        try {
          return DecodeMeshoptView(bytes, length, count, stride, mode, filter);
        } catch (const Error& error) {
          throw Error(what + ": " + error.what());
        }
      }();
      views[v]["buffer"] = store.decoded_buffer();
      views[v]["byteOffset"] = store.Add(out.data(), out.size());
      views[v]["byteLength"] = out.size();
      // Ends the life of e, which refers into the dropped object, so its fields are read before
      // this.
      Drop(views[v], name);
      decoded.push_back("buffer view " + std::to_string(v) + ": decoded from " + name);
      break;
    }
  }
}

// A new buffer view of the decoded bytes; vertex elements start on 4-byte boundaries.
std::size_t AddView(Json& doc, Store& store, const std::vector<std::uint8_t>& packed,
                    std::size_t element, std::size_t count, int target) {
  // A vertex element of 6 bytes gets a stride of 8; for other targets, such as indices, the
  // elements stay packed.
  const std::size_t stride = target == 34962 ? Align4(element) : element;
  std::vector<std::uint8_t> laid(stride * count, 0);
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(laid.data() + i * stride, packed.data() + i * element, element);
  Json view = {{"buffer", store.decoded_buffer()},
               {"byteOffset", store.Add(laid.data(), laid.size())},
               {"byteLength", laid.size()}};
  if (stride != element) view["byteStride"] = stride;
  view["target"] = target;
  if (!doc.contains("bufferViews")) doc["bufferViews"] = Json::array();
  doc["bufferViews"].push_back(std::move(view));
  return doc["bufferViews"].size() - 1;
}

// Draco's quantization moves values, so the bounds the encoder wrote of the values it was
// given are set anew from the decoded ones, which the accessor now holds.
void SetFloatBounds(Json& accessor, const std::vector<std::uint8_t>& packed, std::size_t n,
                    std::size_t count) {
  Json min = Json::array(), max = Json::array();
  for (std::size_t c = 0; c < n; ++c) {
    // Starting from the infinities, the first finite value replaces both. A NaN compares false and
    // leaves lo and hi alone.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < count; ++i) {
      float v;
      // Values are packed by element: with n = 3, component 1 of element 2 is float 2 * 3 + 1 = 7,
      // at byte 28.
      std::memcpy(&v, packed.data() + (i * n + c) * sizeof v, sizeof v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    min.push_back(static_cast<double>(lo));
    max.push_back(static_cast<double>(hi));
  }
  accessor["min"] = std::move(min);
  accessor["max"] = std::move(max);
}

// The accessor named by key of holder, made the primitive's own when another decoded
// primitive has filled it already.
Json& OwnAccessor(Json& doc, Json& holder, const std::string& key, std::vector<bool>& filled,
                  const std::string& what) {
  // A shared accessor can serve one decoded primitive only, as each gets its own buffer view. The
  // first takes it as it is; a later one gets a copy, and its holder is pointed at that.
  const std::size_t a = Unsigned(holder, key.c_str(), what);
  Json& accessors = Array(doc, "accessors");
  if (a >= accessors.size() || !accessors[a].is_object())
    throw Error(what + " names accessor " + std::to_string(a) + ", which does not exist");
  // The first call sizes filled to accessors; from then on both grow together, one entry per copy.
  if (a >= filled.size()) filled.resize(accessors.size(), false);
  if (!filled[a]) {
    filled[a] = true;
    return accessors[a];
  }
  // May move the array's elements, so no reference to an accessor may be held across a call of
  // OwnAccessor.
  accessors.push_back(accessors[a]);
  holder[key] = accessors.size() - 1;
  filled.push_back(true);
  return accessors.back();
}

// Works in two stages: collects what each attribute's accessor expects and decodes, then fills the
// accessors and indices from the result. names, asked and element share one index k, which
// mesh.values is read with too.
void DecodeDracoPrimitive(Json& doc, Json& primitive, Store& store, std::vector<bool>& filled,
                          const std::string& what) {
  const Json& e = primitive["extensions"][kDraco];
  if (!e.is_object() || !e.contains("attributes") || !e["attributes"].is_object())
    throw Error(what + ": its " + kDraco + " has no attributes");
  if (!primitive.contains("attributes") || !primitive["attributes"].is_object())
    throw Error(what + " has no attributes");
  if (!primitive.contains("indices"))
    throw Error(what + ": a primitive compressed by Draco has indices");
  const std::size_t v = Unsigned(e, "bufferView", what + "'s " + kDraco);
  const Json& views = Array(doc, "bufferViews");
  if (v >= views.size() || !views[v].is_object())
    throw Error(what + ": its Draco data names buffer view " + std::to_string(v) +
                ", which does not exist");
  const std::string view_what = "buffer view " + std::to_string(v);
  const std::size_t length = Unsigned(views[v], "byteLength", view_what);
  // When the meshopt pass has decoded this view, its buffer is the Store's own, and Bytes reads it
  // from there.
  const std::uint8_t* bytes =
      store.Bytes(Unsigned(views[v], "buffer", view_what),
                  UnsignedOr(views[v], "byteOffset", 0, view_what), length, view_what);
  std::vector<std::string> names;
  std::vector<DracoAttribute> asked;
  std::vector<std::size_t> element;
  const Json& accessors = Array(doc, "accessors");
  for (const auto& [name, id] : e["attributes"].items()) {
    if (!primitive["attributes"].contains(name))
      throw Error(what + ": Draco holds " + name + ", which the primitive does not name");
    const std::size_t a = Unsigned(primitive["attributes"], name.c_str(), what);
    if (a >= accessors.size() || !accessors[a].is_object())
      throw Error(what + " names accessor " + std::to_string(a) + ", which does not exist");
    const Json& accessor = accessors[a];
    const int component = accessor.value("componentType", 0);
    const std::size_t n = VectorComponents(accessor.value("type", std::string()));
    if (n == 0 || ComponentSize(component) == 0 || !id.is_number_integer())
      throw Error(what + ": Draco's " + name + " has no accessor type Draco can fill");
    names.push_back(name);
    asked.push_back({id.get<int>(), component, n});
    element.push_back(n * ComponentSize(component));
  }
  DracoMesh mesh;
  try {
    mesh = DecodeDracoMesh(bytes, length, asked);
  } catch (const Error& error) {
    throw Error(what + ": " + error.what());
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    Json& accessor = OwnAccessor(doc, primitive["attributes"], names[k], filled, what);
    if (accessor.value("count", std::size_t{0}) != mesh.points)
      throw Error(what + ": Draco decodes " + std::to_string(mesh.points) + " vertices where " +
                  names[k] + "'s accessor has " + std::to_string(accessor.value("count", 0)));
    accessor["bufferView"] = AddView(doc, store, mesh.values[k], element[k], mesh.points, 34962);
    // Bounds are written where the accessor had some, and in any case for POSITION, for which glTF
    // requires them. Integer attributes keep the bounds they have.
    if (asked[k].component_type == 5126 && (accessor.contains("min") || names[k] == "POSITION"))
      SetFloatBounds(accessor, mesh.values[k], asked[k].components, mesh.points);
    // Both described the old data: a leftover byteOffset would shift reads within the new view,
    // and a leftover sparse part would overwrite decoded elements.
    accessor.erase("byteOffset");
    accessor.erase("sparse");
  }
  Json& indices = OwnAccessor(doc, primitive, "indices", filled, what);
  const int component = indices.value("componentType", 0);
  const std::size_t size = component == 5121   ? 1
                           : component == 5123 ? 2
                           : component == 5125 ? 4
                                               : 0;
  if (size == 0) throw Error(what + ": its indices are not unsigned 8-, 16- or 32-bit");
  if (indices.value("count", std::size_t{0}) != mesh.indices.size())
    throw Error(what + ": Draco decodes " + std::to_string(mesh.indices.size()) +
                " indices where its accessor has " + std::to_string(indices.value("count", 0)));
  std::vector<std::uint8_t> packed(mesh.indices.size() * size);
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    const std::uint32_t index = mesh.indices[i];
    // For one-byte indices 300 >> 8 is 1, so 300 is refused instead of being cut to 44. The size
    // test comes first since shifting a 32-bit value by 32 is undefined.
    if (size < 4 && index >> (8 * size) != 0)
      throw Error(what + ": Draco decodes an index too large for its accessor's type");
    std::memcpy(packed.data() + i * size, &index, size);  // little-endian, as glTF
  }
  indices["bufferView"] = AddView(doc, store, packed, size, mesh.indices.size(), 34963);
  indices.erase("byteOffset");
  indices.erase("sparse");
  // Comes last, as e refers into this object, and an earlier throw leaves the extension in place.
  Drop(primitive, kDraco);
}

void DecodeDraco(Json& doc, Store& store, std::vector<std::string>& decoded,
                 std::vector<std::size_t>& unused_views) {
  // One record for all meshes, so that an accessor shared by primitives of different meshes is
  // noticed as well.
  std::vector<bool> filled;
  Json& meshes = Array(doc, "meshes");
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    if (!meshes[m].is_object() || !meshes[m].contains("primitives")) continue;
    Json& primitives = Array(meshes[m], "primitives");
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      if (!Has(primitives[p], kDraco)) continue;
      const std::string what = "mesh " + std::to_string(m) + ", primitive " + std::to_string(p);
      // Noted before decoding, which drops the extension that names the view. Primitives sharing a
      // view add its index more than once.
      unused_views.push_back(
          Unsigned(primitives[p]["extensions"][kDraco], "bufferView", what + "'s " + kDraco));
      DecodeDracoPrimitive(doc, primitives[p], store, filled, what);
      decoded.push_back(what + ": decoded from " + kDraco);
    }
  }
}

bool Fallback(const Json& buffer) {
  for (const char* name : kMeshopt) {
    if (Has(buffer, name) && buffer["extensions"][name].is_object() &&
        buffer["extensions"][name].value("fallback", false))
      return true;
  }
  return false;
}

// Leaves out the buffers that no view names any more of those that only compressed data
// named (the fallback buffers and those that held the compressed bytes), and renumbers the
// others.
void DropUnnamedBuffers(Json& doc, const std::vector<bool>& held_compressed) {
  // Has to run after the views were pointed at the decoded buffer; until then the compressed
  // data's fallback buffers still count as named.
  Json& buffers = Array(doc, "buffers");
  Json& views = Array(doc, "bufferViews");
  std::vector<bool> named(buffers.size(), false);
  for (const Json& view : views) {
    if (view.is_object() && view.contains("buffer") && view["buffer"].is_number_unsigned() &&
        view["buffer"].get<std::size_t>() < named.size())
      named[view["buffer"].get<std::size_t>()] = true;
  }
  std::vector<std::size_t> number(buffers.size());
  Json kept = Json::array();
  for (std::size_t b = 0; b < buffers.size(); ++b) {
    // The new index of buffer b if it is kept: when 1 of 0, 1, 2 is left out, number is 0, 1, 1.
    // No view names the buffer left out, so its entry is never read.
    number[b] = kept.size();
    const bool compressed_only =
        Fallback(buffers[b]) || (b < held_compressed.size() && held_compressed[b]);
    if (named[b] || !compressed_only) kept.push_back(buffers[b]);
  }
  if (kept.size() == buffers.size()) return;
  buffers = std::move(kept);
  for (Json& view : views) {
    if (view.is_object() && view.contains("buffer") && view["buffer"].is_number_unsigned() &&
        view["buffer"].get<std::size_t>() < number.size())
      view["buffer"] = number[view["buffer"].get<std::size_t>()];
  }
}

bool UsedAnywhere(const Json& doc, const char* extension) {
  auto any = [&](const char* array) {
    if (!doc.contains(array) || !doc[array].is_array()) return false;
    return std::any_of(doc[array].begin(), doc[array].end(),
                       [&](const Json& o) { return Has(o, extension); });
  };
  if (any("bufferViews") || any("buffers")) return true;
  if (!doc.contains("meshes") || !doc["meshes"].is_array()) return false;
  for (const Json& mesh : doc["meshes"]) {
    if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array())
      continue;
    for (const Json& p : mesh["primitives"]) {
      if (Has(p, extension)) return true;
    }
  }
  return false;
}

// A name stays listed while anything UsedAnywhere looks at still carries it. An emptied list is
// erased, since glTF does not allow empty arrays there.
void DropUnusedExtensions(Json& doc) {
  std::vector<const char*> names(std::begin(kMeshopt), std::end(kMeshopt));
  names.push_back(kDraco);
  for (const char* name : names) {
    if (UsedAnywhere(doc, name)) continue;
    for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
      if (!doc.contains(list) || !doc[list].is_array()) continue;
      Json& l = doc[list];
      l.erase(std::remove(l.begin(), l.end(), Json(name)), l.end());
      if (l.empty()) doc.erase(list);
    }
  }
}

// Goes by actual use, not by extensionsUsed, so a document that merely lists a name is left
// untouched.
bool Compressed(const Json& doc) {
  for (const char* name : kMeshopt) {
    if (UsedAnywhere(doc, name)) return true;
  }
  return UsedAnywhere(doc, kDraco);
}

}  // namespace

bool DecompressGltf(Json& doc, const BufferBytes& bytes, std::vector<std::string>& decoded,
                    std::vector<std::size_t>& unused_views) {
  if (!doc.is_object() || !Compressed(doc)) return false;
  if (doc.contains("buffers") && !doc["buffers"].is_array())
    throw Error("its buffers are not an array");
  // With 2 buffers in the file the decoded one gets index 2, known before it exists, so the passes
  // can write it into views at once.
  Store store(bytes, doc.contains("buffers") ? doc["buffers"].size() : 0);
  std::vector<bool> held_compressed(store.decoded_buffer(), false);
  // Meshopt goes first, because a view that holds Draco data may itself be compressed by meshopt.
  DecodeMeshoptViews(doc, store, held_compressed, decoded);
  DecodeDraco(doc, store, decoded, unused_views);
  if (!store.decoded().empty()) {
    // base64_encode takes its length as unsigned int; a larger size would be cut by the cast.
    if (store.decoded().size() > std::numeric_limits<unsigned int>::max())
      throw Error("its decoded data pass 4 GiB");
    if (!doc.contains("buffers")) doc["buffers"] = Json::array();
    doc["buffers"].push_back(
        {{"byteLength", store.decoded().size()},
         {"uri", "data:application/octet-stream;base64," +
                     tinygltf::base64_encode(
                         reinterpret_cast<const unsigned char*>(store.decoded().data()),
                         static_cast<unsigned int>(store.decoded().size()))}});
  }
  DropUnnamedBuffers(doc, held_compressed);
  DropUnusedExtensions(doc);
  return true;
}

}  // namespace meshio
