#include "meshio/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <unordered_map>

#include "engine/index_buffer.h"
#include "meshio/error.h"
#include "meshio/glb_container.h"
#include "meshio/gltf_accessor.h"

// tinygltf's base64 encoder, built in tiny_gltf.cpp: its header declares it only in the
// part that holds the implementation.
namespace tinygltf {
std::string base64_encode(unsigned char const* bytes, unsigned int length);
}

namespace meshio {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

std::size_t Align4(std::size_t n) { return (n + 3) / 4 * 4; }

std::string DataUri(const std::uint8_t* bytes, std::size_t n) {
  if (n > std::numeric_limits<unsigned int>::max())
    throw Error("a buffer of " + std::to_string(n) +
                " bytes is too large to embed in a .gltf file");
  return "data:application/octet-stream;base64," +
         tinygltf::base64_encode(bytes, static_cast<unsigned int>(n));
}

bool IsDataUri(const std::string& uri) { return uri.rfind("data:", 0) == 0; }

bool IsRelative(const std::string& uri) {
  if (uri.empty() || uri[0] == '/' || uri[0] == '\\' || IsDataUri(uri)) return false;
  const std::size_t colon = uri.find(':');
  return colon == std::string::npos || uri.find('/') < colon;
}

std::string PercentDecode(const std::string& uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

std::string PercentEncode(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", u);
      out += escaped;
    }
  }
  return out;
}

// Rewrites relative URIs written for files in one folder so that they name the same files
// from another.
class UriRebase {
 public:
  UriRebase(const std::string& from, const std::string& output) {
    const fs::path out = output == "-" ? fs::path(".") : fs::path(output).parent_path();
    from_ = fs::absolute(from.empty() ? fs::path(".") : fs::path(from)).lexically_normal();
    to_ = fs::absolute(out.empty() ? fs::path(".") : out).lexically_normal();
  }
  void Apply(Json& object) const {
    if (!object.is_object() || !object.contains("uri") || !object["uri"].is_string()) return;
    const std::string uri = object["uri"].get<std::string>();
    if (from_ == to_ || !IsRelative(uri)) return;
    const fs::path target = (from_ / PercentDecode(uri)).lexically_normal();
    const fs::path relative = target.lexically_relative(to_);
    if (!relative.empty()) object["uri"] = PercentEncode(relative.generic_string());
  }

 private:
  fs::path from_, to_;
};

// The new bytes of a file and the buffer views and accessors that hold them. They are kept
// apart from the document until Append, because adding an array to the document's root can
// move every object in it, and the primitives are edited through references meanwhile. The
// views' offsets count from the start of the new bytes until Place moves them into a buffer
// of the document they were appended to.
class NewData {
 public:
  explicit NewData(const Json& doc)
      : view_base_(Count(doc, "bufferViews")), accessor_base_(Count(doc, "accessors")) {}

  int AddView(const std::vector<std::uint8_t>& bytes, int target, std::size_t stride) {
    data_.append(Align4(data_.size()) - data_.size(), '\0');
    Json view = {{"buffer", 0}, {"byteOffset", data_.size()}, {"byteLength", bytes.size()}};
    if (stride != 0) view["byteStride"] = stride;
    view["target"] = target;
    data_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Push(views_, view_base_, "bufferViews", std::move(view));
  }

  int AddAccessor(Json accessor) {
    return Push(accessors_, accessor_base_, "accessors", std::move(accessor));
  }

  const std::string& bytes() const { return data_; }

  // The new bytes handed over whole, leaving none.
  std::string TakeBytes() { return std::move(data_); }

  // Puts the new bytes into buffer of doc, base bytes from its start.
  void Place(Json& doc, std::size_t buffer, std::size_t base) const {
    for (std::size_t v = 0; v < views_.size(); ++v) {
      Json& view = doc["bufferViews"][view_base_ + v];
      view["buffer"] = buffer;
      view["byteOffset"] = view["byteOffset"].get<std::size_t>() + base;
    }
  }

  // Adds the new views and accessors to doc, after its own, where their numbers point.
  void Append(Json& doc) const {
    if (!views_.empty()) Extend(doc, "bufferViews", views_);
    if (!accessors_.empty()) Extend(doc, "accessors", accessors_);
  }

 private:
  static std::size_t Count(const Json& doc, const char* array) {
    return doc.contains(array) ? doc[array].size() : 0;
  }

  static int Push(Json& list, std::size_t base, const char* array, Json value) {
    list.push_back(std::move(value));
    const std::size_t index = base + list.size() - 1;
    if (index > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw Error(std::string("too many ") + array + " for glTF");
    }
    return static_cast<int>(index);
  }

  static void Extend(Json& doc, const char* array, const Json& added) {
    if (!doc.contains(array)) doc[array] = Json::array();
    Json& list = doc[array];
    list.insert(list.end(), added.begin(), added.end());
  }

  std::size_t view_base_, accessor_base_;
  Json views_ = Json::array(), accessors_ = Json::array();
  std::string data_;
};

// A vertex attribute to be written anew: its data per source vertex.
struct Column {
  std::string name;
  int target = -1;  // the morph target it belongs to, -1 for the primitive's own attributes
  AccessorData data;
  std::string type;  // glTF's type name, e.g. "VEC3"
  bool min_max = false;
  bool unbacked =
      false;  // read from an accessor without a buffer view: zeros, but for sparse values
};

Json Number(const AccessorData& a, double v) {
  if (a.component_type == TINYGLTF_COMPONENT_TYPE_FLOAT) return v;
  return static_cast<std::int64_t>(v);
}

// Writes column's elements of the given source vertices as a new accessor; each element
// starts on a 4-byte boundary, as glTF asks of vertex data. A column read without a buffer
// view whose elements are all zeros stays without one, as glTF reads such an accessor as
// zeros: writing the zeros out would make them data that its attribute's rules apply to.
int WriteColumn(NewData& out, const Column& column, const std::vector<std::uint32_t>& vertices) {
  const AccessorData& a = column.data;
  const std::size_t stride = Align4(a.element_size);
  std::vector<std::uint8_t> bytes(stride * vertices.size(), 0);
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    std::memcpy(bytes.data() + k * stride, a.bytes.data() + vertices[k] * a.element_size,
                a.element_size);
  }
  Json accessor = Json::object();
  if (!column.unbacked ||
      std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b; })) {
    accessor["bufferView"] =
        out.AddView(bytes, kArrayBuffer, stride == a.element_size ? 0 : stride);
  }
  accessor["componentType"] = a.component_type;
  accessor["count"] = vertices.size();
  accessor["type"] = column.type;
  if (a.normalized) accessor["normalized"] = true;
  if (column.min_max) {
    Json min = Json::array(), max = Json::array();
    for (std::size_t c = 0; c < a.components; ++c) {
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (const std::uint32_t v : vertices) {
        lo = std::min(lo, a.Raw(v, c));
        hi = std::max(hi, a.Raw(v, c));
      }
      min.push_back(Number(a, lo));
      max.push_back(Number(a, hi));
    }
    accessor["min"] = std::move(min);
    accessor["max"] = std::move(max);
  }
  return out.AddAccessor(std::move(accessor));
}

// count float VEC3 elements, zeros until set.
AccessorData FloatVectors(std::size_t count) {
  AccessorData a;
  a.component_type = TINYGLTF_COMPONENT_TYPE_FLOAT;
  a.type = TINYGLTF_TYPE_VEC3;
  a.components = 3;
  a.element_size = 12;
  a.count = count;
  a.bytes.resize(a.element_size * count);
  return a;
}

void SetFloat(AccessorData& a, std::size_t i, std::size_t c, float v) {
  std::memcpy(a.bytes.data() + i * a.element_size + 4 * c, &v, 4);
}

// The strips' vertex indices end to end, and where each non-empty strip starts.
struct StripList {
  std::vector<std::uint32_t> vertices;
  std::vector<std::size_t> offsets{0};
  std::vector<const Strip*> strips;
};

StripList ListStrips(const Mesh& mesh) {
  StripList list;
  for (const Strip& s : mesh.strips) {
    if (s.indices.empty()) continue;
    for (const std::int32_t v : s.indices) list.vertices.push_back(static_cast<std::uint32_t>(v));
    list.offsets.push_back(list.vertices.size());
    list.strips.push_back(&s);
  }
  return list;
}

// The joined strips as the smallest index type whose largest value, which glTF reserves
// for primitive restart, no index reaches, 16-bit at least unless 8-bit is allowed;
// returns the accessor.
int WriteIndices(NewData& out, const StripList& list, bool allow_8bit) {
  const std::size_t strip_count = list.strips.size();
  std::vector<std::uint32_t> joined(lintavor::JoinedIndexCount(list.offsets.data(), strip_count));
  lintavor::JoinStrips(joined.data(), list.vertices.data(), list.offsets.data(), strip_count);
  const std::uint32_t largest =
      joined.empty() ? 0 : *std::max_element(joined.begin(), joined.end());
  const std::size_t size = largest < 0xFF && allow_8bit ? 1 : largest < 0xFFFF ? 2 : 4;
  const int component = size == 1   ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE
                        : size == 2 ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                    : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  std::vector<std::uint8_t> bytes(joined.size() * size);
  for (std::size_t i = 0; i < joined.size(); ++i) {
    const std::uint32_t v = joined[i];
    if (size == 1) bytes[i] = static_cast<std::uint8_t>(v);
    if (size == 2) {
      const auto narrow = static_cast<std::uint16_t>(v);
      std::memcpy(bytes.data() + 2 * i, &narrow, 2);
    }
    if (size == 4) std::memcpy(bytes.data() + 4 * i, &v, 4);
  }
  return out.AddAccessor({{"bufferView", out.AddView(bytes, kElementArrayBuffer, 0)},
                          {"componentType", component},
                          {"count", joined.size()},
                          {"type", "SCALAR"}});
}

// Gives each strip its own copy of the vertices it uses, so that each can carry its
// strip's colour: renumbers list and returns the mesh vertex behind each new vertex, with
// the colours as COLOR_0.
std::vector<std::uint32_t> SplitByStrip(StripList& list, Column& colors) {
  std::vector<std::uint32_t> behind;
  std::unordered_map<std::uint32_t, std::uint32_t> numbered;
  for (std::size_t s = 0; s < list.strips.size(); ++s) {
    numbered.clear();
    for (std::size_t i = list.offsets[s]; i < list.offsets[s + 1]; ++i) {
      const auto [it, fresh] =
          numbered.try_emplace(list.vertices[i], static_cast<std::uint32_t>(behind.size()));
      if (fresh) behind.push_back(list.vertices[i]);
      list.vertices[i] = it->second;
    }
  }
  colors.name = "COLOR_0";
  colors.type = "VEC3";
  colors.data = FloatVectors(behind.size());
  std::vector<std::uint32_t> all(behind.size());
  for (std::size_t s = 0; s < list.strips.size(); ++s) {
    for (std::size_t i = list.offsets[s]; i < list.offsets[s + 1]; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        SetFloat(colors.data, list.vertices[i], c,
                 std::clamp(list.strips[s]->color[c], 0.0f, 1.0f));
      }
    }
  }
  return behind;
}

// Puts the strips of result into primitive. columns are the attributes to write anew,
// per source vertex; source maps a mesh vertex to its source vertex (empty: the same).
// Without columns and strip colours the primitive keeps its attributes. False when the
// result has no strips, leaving primitive as it is.
bool WriteStrips(NewData& out, Json& primitive, const Mesh& result, std::vector<Column> columns,
                 const std::vector<std::uint32_t>& source, const GltfWriteOptions& o) {
  const bool strip_colors = o.strip_colors;
  StripList list = ListStrips(result);
  if (list.strips.empty()) return false;
  std::vector<std::uint32_t> behind;  // mesh vertex of each written vertex
  Column colors;
  if (strip_colors) {
    behind = SplitByStrip(list, colors);
    std::erase_if(columns, [](const Column& c) { return c.target < 0 && c.name == "COLOR_0"; });
  } else if (!columns.empty()) {
    behind.resize(result.vertices.size());
    for (std::uint32_t v = 0; v < behind.size(); ++v) behind[v] = v;
  }
  std::vector<std::uint32_t> sources(behind.size());
  for (std::size_t k = 0; k < behind.size(); ++k)
    sources[k] = source.empty() ? behind[k] : source[behind[k]];
  for (Column& c : columns) {
    const int accessor = WriteColumn(out, c, sources);
    // Written into the file's bytes: only one column is held beside them at a time.
    c.data.bytes = std::vector<std::uint8_t>();
    if (c.target < 0) {
      primitive["attributes"][c.name] = accessor;
    } else {
      primitive.at("targets").at(static_cast<std::size_t>(c.target))[c.name] = accessor;
    }
  }
  if (strip_colors) {
    std::vector<std::uint32_t> written(behind.size());
    for (std::uint32_t k = 0; k < written.size(); ++k) written[k] = k;
    primitive["attributes"]["COLOR_0"] = WriteColumn(out, colors, written);
  }
  primitive["indices"] = WriteIndices(out, list, o.allow_8bit_indices);
  primitive["mode"] = TINYGLTF_MODE_TRIANGLE_STRIP;
  return true;
}

const char* TypeName(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
      return "VEC2";
    case TINYGLTF_TYPE_VEC3:
      return "VEC3";
    case TINYGLTF_TYPE_VEC4:
      return "VEC4";
    case TINYGLTF_TYPE_MAT2:
      return "MAT2";
    case TINYGLTF_TYPE_MAT3:
      return "MAT3";
    default:
      return "MAT4";
  }
}

// The attributes of a glTF primitive as columns to write anew, as the reader found them.
std::vector<Column> PrimitiveColumns(const tinygltf::Model& model,
                                     const tinygltf::Primitive& primitive) {
  std::vector<Column> columns;
  auto add = [&](const std::string& name, int target, int accessor) {
    AccessorData data = ReadAccessor(model, accessor);
    const char* type = TypeName(data.type);
    const bool min_max = name == "POSITION" ||
                         !model.accessors[static_cast<std::size_t>(accessor)].minValues.empty();
    const bool unbacked = model.accessors[static_cast<std::size_t>(accessor)].bufferView < 0;
    columns.push_back({name, target, std::move(data), type, min_max, unbacked});
  };
  for (const auto& [name, accessor] : primitive.attributes) add(name, -1, accessor);
  for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
    for (const auto& [name, accessor] : primitive.targets[t])
      add(name, static_cast<int>(t), accessor);
  }
  return columns;
}

// The bufferView extensions whose buffer fields are known, so that their buffer indices and
// offsets can follow a buffer that moves.
constexpr const char* kViewExtensions[] = {"EXT_meshopt_compression", "KHR_meshopt_compression"};

bool KnownViewExtension(const std::string& name) {
  return std::find(std::begin(kViewExtensions), std::end(kViewExtensions), name) !=
         std::end(kViewExtensions);
}

// Whether every reference to a buffer lies where it can be renumbered: in a view's buffer or
// in one of the known view extensions.
bool BuffersRenumberable(const Json& doc) {
  if (!doc.contains("bufferViews")) return true;
  for (const Json& view : doc["bufferViews"]) {
    if (!view.contains("extensions")) continue;
    for (const auto& [name, value] : view["extensions"].items()) {
      if (!KnownViewExtension(name)) return false;
    }
  }
  return true;
}

// Points a reference of object (a view or a view extension) at the buffer where its old
// buffer now lies, shifted by that buffer's offset there.
void MoveReference(Json& object, const std::vector<std::size_t>& number,
                   const std::vector<std::size_t>& offset) {
  if (!object.is_object() || !object.contains("buffer") || !object["buffer"].is_number_unsigned())
    return;
  const std::size_t b = object["buffer"].get<std::size_t>();
  if (b >= number.size()) return;
  object["buffer"] = number[b];
  if (offset[b] != 0) object["byteOffset"] = object.value("byteOffset", std::size_t{0}) + offset[b];
}

// Moves the bytes of every embedded buffer after buffer 0 (a data URI, or no URI at all)
// into bin behind buffer 0's bytes, each 4-byte aligned, so that a .glb holds no data URI;
// the views follow and the buffers left are renumbered. Buffers that are files, or carry
// extensions of their own, stay. Nothing moves when some view extension might name a buffer
// in a way not known here. Returns the former index of each buffer left.
template <typename Original>
std::vector<std::size_t> MergeEmbedded(Json& doc, const Original& original, std::string& bin) {
  Json& buffers = doc["buffers"];
  std::vector<std::size_t> former(buffers.size());
  std::iota(former.begin(), former.end(), std::size_t{0});
  if (buffers.size() < 2 || !BuffersRenumberable(doc)) return former;
  std::vector<std::size_t> number(buffers.size(), 0), offset(buffers.size(), 0);
  Json kept = Json::array({buffers[0]});
  former.resize(1);
  for (std::size_t b = 1; b < buffers.size(); ++b) {
    const Json& buffer = buffers[b];
    const bool embedded = !buffer.contains("uri") || (buffer["uri"].is_string() &&
                                                      IsDataUri(buffer["uri"].get<std::string>()));
    if (embedded && !buffer.contains("extensions")) {
      bin.append(Align4(bin.size()) - bin.size(), '\0');
      offset[b] = bin.size();
      bin.append(original(b).begin(), original(b).end());
    } else {
      number[b] = kept.size();
      kept.push_back(buffer);
      former.push_back(b);
    }
  }
  if (kept.size() == buffers.size()) return former;
  buffers = std::move(kept);
  if (!doc.contains("bufferViews")) return former;
  for (Json& view : doc["bufferViews"]) {
    MoveReference(view, number, offset);
    if (!view.contains("extensions")) continue;
    for (const char* name : kViewExtensions) {
      if (view["extensions"].contains(name))
        MoveReference(view["extensions"][name], number, offset);
    }
  }
  return former;
}

// Buffers and images after the primitives: the new bytes join buffer 0 in the BIN chunk of
// a .glb, with the bytes of the other embedded buffers, or go into a buffer of their own in
// a .gltf, where every buffer is a file or a data URI.
std::string Finish(Json& doc, NewData& data, const tinygltf::Model* model, const UriRebase* rebase,
                   bool binary) {
  data.Append(doc);
  if (!doc.contains("buffers")) doc["buffers"] = Json::array();
  Json& buffers = doc["buffers"];
  auto original = [&](std::size_t b) -> const std::vector<unsigned char>& {
    return model->buffers[b].data;
  };
  std::string bin;
  std::vector<std::size_t> former(buffers.size());  // the model's index of each buffer
  std::iota(former.begin(), former.end(), std::size_t{0});
  if (binary && !buffers.empty()) {
    bin.assign(original(0).begin(), original(0).end());
    former = MergeEmbedded(doc, original, bin);
  }
  for (std::size_t b = 0; b < buffers.size(); ++b) {
    if (rebase) rebase->Apply(buffers[b]);
    if (!buffers[b].contains("uri") && (!binary || b > 0)) {
      const std::vector<unsigned char>& bytes = original(former[b]);
      buffers[b]["uri"] = DataUri(bytes.data(), bytes.size());
    }
  }
  if (rebase && doc.contains("images")) {
    for (Json& image : doc["images"]) rebase->Apply(image);
  }
  if (!binary) {
    if (!data.bytes().empty()) {
      const std::string& bytes = data.bytes();
      buffers.push_back(
          {{"byteLength", bytes.size()},
           {"uri", DataUri(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())}});
      data.Place(doc, buffers.size() - 1, 0);
    }
    if (buffers.empty()) doc.erase("buffers");
    return doc.dump(2) + "\n";
  }
  if (!buffers.empty()) {
    buffers[0].erase("uri");
  } else if (!data.bytes().empty()) {
    buffers.push_back(Json::object());
  }
  const std::size_t base = Align4(bin.size());
  if (!data.bytes().empty()) {
    // Without bytes of the file's own the new ones are the whole chunk: taken, not copied.
    if (bin.empty()) {
      bin = data.TakeBytes();
    } else {
      bin.append(base - bin.size(), '\0');
      bin += data.TakeBytes();
    }
    data.Place(doc, 0, base);
  }
  if (buffers.empty()) {
    doc.erase("buffers");
    return JoinGlb(doc.dump(), "", false);
  }
  buffers[0]["byteLength"] = bin.size();
  return JoinGlb(doc.dump(), bin, true);
}

Json Parse(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throw Error(std::string("the glTF JSON cannot be parsed again: ") + e.what());
  }
}

std::string WriteEdited(const GltfFile& file, const std::vector<const Mesh*>& results,
                        const GltfWriteOptions& o, std::vector<std::string>& notes) {
  Json doc = Parse(file.json);
  const tinygltf::Model& model = *file.model;
  try {
    NewData data(doc);
    for (std::size_t i = 0; i < file.primitives.size(); ++i) {
      const GltfPrimitive& p = file.primitives[i];
      Json& primitive = doc.at("meshes").at(p.mesh_index).at("primitives").at(p.primitive_index);
      std::vector<Column> columns;
      if (o.strip_colors || !p.source.empty()) {
        columns = PrimitiveColumns(model, model.meshes[p.mesh_index].primitives[p.primitive_index]);
      }
      const bool had_colors = primitive.contains("attributes") &&
                              primitive["attributes"].is_object() &&
                              primitive["attributes"].contains("COLOR_0");
      if (!WriteStrips(data, primitive, *results[i], std::move(columns), p.source, o)) {
        notes.push_back(p.label + " has no strips and is written as it was");
      } else if (o.strip_colors && had_colors) {
        // Each output of a run says it again; the user needs to hear it once.
        const std::string note = p.label + ": its COLOR_0 is replaced by the strips' colours";
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
      }
    }
    const UriRebase rebase(file.folder, o.output);
    return Finish(doc, data, &model, &rebase, o.binary);
  } catch (const Json::exception& e) {
    throw Error(std::string("the file's JSON is not as glTF has it where the strips go (") +
                e.what() + ")");
  }
}

std::string WriteNew(const Mesh& mesh, const GltfWriteOptions& o, std::vector<std::string>& notes) {
  Json doc = {{"asset", {{"version", "2.0"}, {"generator", "orvu"}}},
              {"scene", 0},
              {"scenes", {{{"nodes", {0}}}}},
              {"nodes", {{{"mesh", 0}}}},
              {"meshes", {{{"primitives", {{{"attributes", Json::object()}}}}}}}};
  const std::size_t n = mesh.vertices.size();
  std::vector<Column> columns;
  Column position{"POSITION", -1, FloatVectors(n), "VEC3", true};
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& v = mesh.vertices[i];
    const float c[3] = {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
    for (std::size_t k = 0; k < 3; ++k) {
      if (!std::isfinite(c[k]))
        throw Error("a vertex coordinate does not fit glTF's 32-bit floats");
      SetFloat(position.data, i, k, c[k]);
    }
  }
  columns.push_back(std::move(position));
  if (!mesh.normals.empty()) {
    Column normal{"NORMAL", -1, FloatVectors(n), "VEC3", false};
    bool unit = true;
    for (std::size_t i = 0; i < n && unit; ++i) {
      const Vertex& v = mesh.normals[i];
      const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
      unit = std::isfinite(length) && length > 0;
      for (std::size_t k = 0; k < 3 && unit; ++k) {
        SetFloat(normal.data, i, k,
                 static_cast<float>((k == 0   ? v.X
                                     : k == 1 ? v.Y
                                              : v.Z) /
                                    length));
      }
    }
    if (unit) {
      columns.push_back(std::move(normal));
    } else {
      notes.push_back("normals left out of " + o.output +
                      ": glTF wants unit normals and some have no direction");
    }
  }
  NewData data(doc);
  if (!WriteStrips(data, doc["meshes"][0]["primitives"][0], mesh, std::move(columns), {}, o)) {
    throw Error("the mesh has no strips to write as glTF");
  }
  return Finish(doc, data, nullptr, nullptr, o.binary);
}

std::string OutputName(const GltfWriteOptions& o) {
  return o.output == "-" ? "standard output" : o.output;
}

}  // namespace

std::string WriteGltf(const GltfFile& file, const std::vector<const Mesh*>& results,
                      const GltfWriteOptions& o, std::vector<std::string>& notes) {
  try {
    return WriteEdited(file, results, o, notes);
  } catch (const Error& e) {
    throw Error(OutputName(o) + ": " + e.what());
  }
}

std::string WriteGltf(const Mesh& mesh, const GltfWriteOptions& o,
                      std::vector<std::string>& notes) {
  try {
    return WriteNew(mesh, o, notes);
  } catch (const Error& e) {
    throw Error(OutputName(o) + ": " + e.what());
  }
}

}  // namespace meshio
