#include "meshio/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "engine/index_buffer.h"
#include "meshio/error.h"
#include "meshio/glb_container.h"
#include "meshio/gltf_accessor.h"
#include "meshio/gltf_prune.h"
#include "meshio/meshopt_encode.h"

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
  // Encoded a piece at a time into the URI's own block, so that the text is not held
  // twice: pieces of whole 3-byte groups encode to the same text as the whole.
  constexpr std::size_t kPiece = std::size_t{3} << 14;
  std::string uri = "data:application/octet-stream;base64,";
  uri.reserve(uri.size() + (n + 2) / 3 * 4);
  for (std::size_t at = 0; at < n; at += kPiece) {
    const std::size_t length = std::min(kPiece, n - at);
    uri += tinygltf::base64_encode(bytes + at, static_cast<unsigned int>(length));
  }
  return uri;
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

  // A view of n bytes that fill writes in place, given where they start (zeros until
  // then), so that they are not built apart first. target 0: none, as for an image.
  template <class Fill>
  int AddView(std::size_t n, int target, std::size_t stride, Fill fill) {
    data_.append(Align4(data_.size()) - data_.size(), '\0');
    Json view = {{"buffer", 0}, {"byteOffset", data_.size()}, {"byteLength", n}};
    if (stride != 0) view["byteStride"] = stride;
    if (target != 0) view["target"] = target;
    const std::size_t start = data_.size();
    data_.resize(start + n);
    fill(reinterpret_cast<std::uint8_t*>(data_.data() + start));
    return Push(views_, view_base_, "bufferViews", std::move(view));
  }

  int AddView(const std::vector<std::uint8_t>& bytes, int target, std::size_t stride) {
    return AddView(bytes.size(), target, stride, [&](std::uint8_t* to) {
      if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    });
  }

  int AddAccessor(Json accessor) {
    return Push(accessors_, accessor_base_, "accessors", std::move(accessor));
  }

  const std::string& bytes() const { return data_; }

  // Room for n bytes in all, so that the bytes do not move as they grow and a .glb can be
  // put together in their block (JoinGlb). Room never written to costs no memory.
  void Reserve(std::size_t n) { data_.reserve(n); }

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
  // Set for a column of 32-bit floats made from the mesh as it is written: writes vertex
  // v's element to `to`, and data holds no bytes.
  std::function<void(std::size_t v, std::uint8_t* to)> make;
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
  // Every element in its place already: the column's own bytes are the view's.
  bool in_place =
      !column.make && stride == a.element_size && vertices.size() * stride == a.bytes.size();
  for (std::size_t k = 0; k < vertices.size() && in_place; ++k) in_place = vertices[k] == k;
  const auto held = [&](std::uint32_t v) { return a.bytes.data() + v * a.element_size; };
  // Made columns keep no bytes to read again: their bounds are taken as they are written.
  std::vector<double> lo(a.components, std::numeric_limits<double>::infinity());
  std::vector<double> hi(a.components, -std::numeric_limits<double>::infinity());
  auto write = [&](std::uint8_t* to) {
    if (in_place) {
      if (!a.bytes.empty()) std::memcpy(to, a.bytes.data(), a.bytes.size());
      return;
    }
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      std::uint8_t* element = to + k * stride;
      if (!column.make) {
        std::memcpy(element, held(vertices[k]), a.element_size);
        continue;
      }
      column.make(vertices[k], element);
      for (std::size_t c = 0; c < a.components; ++c) {
        float v;
        std::memcpy(&v, element + 4 * c, 4);
        lo[c] = std::min(lo[c], static_cast<double>(v));
        hi[c] = std::max(hi[c], static_cast<double>(v));
      }
    }
  };
  // The view's padding is zeros: its elements tell whether it holds anything but zeros.
  bool backed = !column.unbacked;
  for (std::size_t k = 0; k < vertices.size() && !backed; ++k) {
    const std::uint8_t* element = held(vertices[k]);
    backed = std::any_of(element, element + a.element_size, [](std::uint8_t b) { return b; });
  }
  Json accessor = Json::object();
  if (backed) {
    accessor["bufferView"] = out.AddView(stride * vertices.size(), kArrayBuffer,
                                         stride == a.element_size ? 0 : stride, write);
  }
  accessor["componentType"] = a.component_type;
  accessor["count"] = vertices.size();
  accessor["type"] = column.type;
  if (a.normalized) accessor["normalized"] = true;
  if (column.min_max) {
    Json min = Json::array(), max = Json::array();
    for (std::size_t c = 0; c < a.components; ++c) {
      if (!column.make) {
        for (const std::uint32_t v : vertices) {
          lo[c] = std::min(lo[c], a.Raw(v, c));
          hi[c] = std::max(hi[c], a.Raw(v, c));
        }
      }
      min.push_back(Number(a, lo[c]));
      max.push_back(Number(a, hi[c]));
    }
    accessor["min"] = std::move(min);
    accessor["max"] = std::move(max);
  }
  return out.AddAccessor(std::move(accessor));
}

// The layout of count float VEC3 elements, without their bytes.
AccessorData FloatColumn(std::size_t count) {
  AccessorData a;
  a.component_type = TINYGLTF_COMPONENT_TYPE_FLOAT;
  a.type = TINYGLTF_TYPE_VEC3;
  a.components = 3;
  a.element_size = 12;
  a.count = count;
  return a;
}

// count float VEC3 elements, zeros until set.
AccessorData FloatVectors(std::size_t count) {
  AccessorData a = FloatColumn(count);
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
  std::size_t entries = 0;
  for (const Strip& s : mesh.strips) entries += s.indices.size();
  list.vertices.reserve(entries);
  for (const Strip& s : mesh.strips) {
    if (s.indices.empty()) continue;
    for (const std::int32_t v : s.indices) list.vertices.push_back(static_cast<std::uint32_t>(v));
    list.offsets.push_back(list.vertices.size());
    list.strips.push_back(&s);
  }
  return list;
}

// Bytes of an index of the joined strips: the smallest type whose largest value, which glTF
// reserves for primitive restart, no index reaches, 16-bit at least unless 8-bit is allowed.
std::size_t IndexSize(const StripList& list, bool allow_8bit) {
  const std::uint32_t largest =
      list.vertices.empty() ? 0 : *std::max_element(list.vertices.begin(), list.vertices.end());
  return largest < 0xFF && allow_8bit ? 1 : largest < 0xFFFF ? 2 : 4;
}

// The joined strips as the smallest index type whose largest value, which glTF reserves
// for primitive restart, no index reaches, 16-bit at least unless 8-bit is allowed;
// returns the accessor.
int WriteIndices(NewData& out, const StripList& list, bool allow_8bit) {
  const std::size_t count = lintavor::JoinedIndexCount(list.offsets.data(), list.strips.size());
  const std::size_t size = IndexSize(list, allow_8bit);
  const int component = size == 1   ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE
                        : size == 2 ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                    : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  // Joined as lintavor::JoinStrips joins them, each index narrowed as it is written, so that
  // neither the joined list nor its narrowed copy is held beside the file's bytes.
  auto join = [&](std::uint8_t* to) {
    std::size_t written = 0;
    auto put = [&](std::uint32_t v) {
      if (size == 1) to[written] = static_cast<std::uint8_t>(v);
      if (size == 2) {
        const auto narrow = static_cast<std::uint16_t>(v);
        std::memcpy(to + 2 * written, &narrow, 2);
      }
      if (size == 4) std::memcpy(to + 4 * written, &v, 4);
      ++written;
    };
    for (std::size_t s = 0; s < list.strips.size(); ++s) {
      const std::size_t begin = list.offsets[s];
      const std::size_t seam = lintavor::SeamLength(written);
      if (seam != 0) put(list.vertices[begin - 1]);
      for (std::size_t k = 1; k < seam; ++k) put(list.vertices[begin]);
      for (std::size_t i = begin; i < list.offsets[s + 1]; ++i) put(list.vertices[i]);
    }
  };
  return out.AddAccessor({{"bufferView", out.AddView(count * size, kElementArrayBuffer, 0, join)},
                          {"componentType", component},
                          {"count", count},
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
// The accessors replaced go to replaced. Returns the count of indices written.
std::size_t WriteStrips(NewData& out, Json& primitive, const Mesh& result,
                        std::vector<Column> columns, const std::vector<std::uint32_t>& source,
                        const GltfWriteOptions& o, std::vector<std::size_t>& replaced) {
  auto replace = [&](Json& holder, const std::string& key, int accessor) {
    if (holder.contains(key) && holder[key].is_number_unsigned())
      replaced.push_back(holder[key].get<std::size_t>());
    holder[key] = accessor;
  };
  const bool strip_colors = o.strip_colors;
  StripList list = ListStrips(result);
  if (list.strips.empty()) return 0;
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
      replace(primitive["attributes"], c.name, accessor);
    } else {
      replace(primitive.at("targets").at(static_cast<std::size_t>(c.target)), c.name, accessor);
    }
  }
  if (strip_colors) {
    std::vector<std::uint32_t> written(behind.size());
    for (std::uint32_t k = 0; k < written.size(); ++k) written[k] = k;
    replace(primitive["attributes"], "COLOR_0", WriteColumn(out, colors, written));
  }
  replace(primitive, "indices", WriteIndices(out, list, o.allow_8bit_indices));
  primitive["mode"] = TINYGLTF_MODE_TRIANGLE_STRIP;
  return lintavor::JoinedIndexCount(list.offsets.data(), list.strips.size());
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
    columns.push_back({name, target, std::move(data), type, min_max, unbacked, {}});
  };
  for (const auto& [name, accessor] : primitive.attributes) add(name, -1, accessor);
  for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
    for (const auto& [name, accessor] : primitive.targets[t])
      add(name, static_cast<int>(t), accessor);
  }
  return columns;
}

// Whether every reference to a buffer lies in a view's buffer, where it can be renumbered: a
// view extension might name a buffer where orvu cannot see it. (The reader decodes the
// meshopt views, whose extensions name buffers, so that none reaches the writer.)
bool BuffersRenumberable(const Json& doc) {
  if (!doc.contains("bufferViews")) return true;
  for (const Json& view : doc["bufferViews"]) {
    if (view.contains("extensions") && !view["extensions"].empty()) return false;
  }
  return true;
}

// Points the buffer of a view at the buffer where its old buffer now lies, shifted by that
// buffer's offset there.
void MoveReference(Json& object, const std::vector<std::size_t>& number,
                   const std::vector<std::size_t>& offset) {
  if (!object.is_object() || !object.contains("buffer") || !object["buffer"].is_number_unsigned())
    return;
  const std::size_t b = object["buffer"].get<std::size_t>();
  if (b >= number.size()) return;
  object["buffer"] = number[b];
  if (offset[b] != 0) object["byteOffset"] = object.value("byteOffset", std::size_t{0}) + offset[b];
}

// Moves the bytes of every buffer after buffer 0 (a file, a data URI, or no URI at all)
// into bin behind buffer 0's bytes, each 4-byte aligned, so that a .glb holds every byte it
// needs and names no file beside its input; the views follow and the buffers left are
// renumbered. Buffers that carry extensions of their own stay. Nothing moves when some view
// extension might name a buffer in a way not known here. Returns the former index of each
// buffer left.
template <typename Original>
std::vector<std::size_t> MergeBuffers(Json& doc, const Original& original, std::string& bin) {
  Json& buffers = doc["buffers"];
  std::vector<std::size_t> former(buffers.size());
  std::iota(former.begin(), former.end(), std::size_t{0});
  if (buffers.size() < 2 || !BuffersRenumberable(doc)) return former;
  std::vector<std::size_t> number(buffers.size(), 0), offset(buffers.size(), 0);
  Json kept = Json::array({buffers[0]});
  former.resize(1);
  for (std::size_t b = 1; b < buffers.size(); ++b) {
    const Json& buffer = buffers[b];
    if (!buffer.contains("extensions")) {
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
  }
  return former;
}

// Buffers and images after the primitives: the new bytes join buffer 0 in the BIN chunk of
// a .glb, with the bytes of the other embedded buffers, or go into the last embedded buffer
// of a .gltf (one of their own when it has none), where every buffer is a file or a data URI. What
// the strips made unused is left out first (gltf_prune.h) from the buffers written here.
// bin_name, when set, is the file beside a .gltf output that takes its buffers as a .glb's
// BIN chunk would (added to side).
std::string Finish(Json& doc, NewData& data, const tinygltf::Model* model, const UriRebase* rebase,
                   bool binary, GltfCompression compress, const PruneCandidates& candidates,
                   const std::string* bin_name, std::vector<GltfSideFile>* side) {
  const bool gather = binary || bin_name != nullptr;
  data.Append(doc);
  if (!doc.contains("buffers")) doc["buffers"] = Json::array();
  auto original = [&](std::size_t b) -> const std::vector<unsigned char>& {
    return model->buffers[b].data;
  };
  std::string bin;
  std::vector<std::size_t> former(doc["buffers"].size());  // the model's index of each buffer
  std::iota(former.begin(), former.end(), std::size_t{0});
  if (gather && !doc["buffers"].empty()) {
    bin.assign(original(0).begin(), original(0).end());
    former = MergeBuffers(doc, original, bin);
  }
  Json& buffers = doc["buffers"];
  // The bytes of the buffers written here: the BIN chunk's and a .gltf's embedded ones.
  std::vector<std::optional<std::string>> bytes(buffers.size());
  for (std::size_t b = 0; b < buffers.size(); ++b) {
    if (rebase) rebase->Apply(buffers[b]);
    const bool embedded =
        !buffers[b].contains("uri") ||
        (buffers[b]["uri"].is_string() && IsDataUri(buffers[b]["uri"].get<std::string>()));
    const std::vector<unsigned char>& held = original(former[b]);
    if (gather && b == 0) {
      bytes[b] = std::move(bin);
      buffers[b].erase("uri");
    } else if (embedded && !binary) {
      bytes[b] = std::string(held.begin(), held.end());
    } else if (!buffers[b].contains("uri")) {
      buffers[b]["uri"] = DataUri(held.data(), held.size());
    }
  }
  if (!data.bytes().empty()) {
    if (gather && buffers.empty()) {
      buffers.push_back(Json::object());
      bytes.emplace_back(std::string());
    }
    // A .gltf's new bytes join its last embedded buffer, so that a run on orvu's own output
    // does not add a buffer each time.
    std::size_t b = 0;
    if (!gather) {
      b = bytes.size();
      while (b > 0 && !bytes[b - 1]) --b;
      if (b == 0) {
        buffers.push_back({{"byteLength", 0}});
        bytes.emplace_back(std::string());
        b = bytes.size();
      }
      --b;
    }
    const std::size_t base = Align4(bytes[b]->size());
    // Without bytes of the buffer's own the new ones are all of it: taken, not copied.
    if (bytes[b]->empty()) {
      *bytes[b] = data.TakeBytes();
    } else {
      bytes[b]->append(base - bytes[b]->size(), '\0');
      *bytes[b] += data.TakeBytes();
    }
    data.Place(doc, b, base);
  }
  PruneGltf(doc, candidates, bytes);
  if (compress == GltfCompression::kMeshopt) CompressGltfViews(doc, bytes);
  // The compression may add lists to doc, which moves its members.
  Json& written = doc["buffers"];
  std::string chunk;
  bool has_bin = false;
  for (std::size_t b = 0; b < written.size(); ++b) {
    if (!bytes[b]) continue;
    written[b]["byteLength"] = bytes[b]->size();
    if (gather && !written[b].contains("uri")) {
      chunk = std::move(*bytes[b]);
      has_bin = true;
    } else {
      written[b]["uri"] =
          DataUri(reinterpret_cast<const std::uint8_t*>(bytes[b]->data()), bytes[b]->size());
      // Held in the document from here: the bytes are not needed beside it (an empty string
      // assigned would keep their block).
      std::string().swap(*bytes[b]);
    }
  }
  if (has_bin && bin_name) {
    written[0]["uri"] = PercentEncode(*bin_name);
    side->push_back({*bin_name, std::move(chunk)});
  }
  if (written.empty()) doc.erase("buffers");
  if (!binary) return doc.dump(2) + "\n";
  return JoinGlb(doc.dump(), std::move(chunk), has_bin);
}

// The media type of an image by its URI's data header or file name; "" when not known.
std::string ImageType(const std::string& uri) {
  if (IsDataUri(uri)) {
    const std::size_t end = uri.find_first_of(";,");
    return end == std::string::npos ? "" : uri.substr(5, end - 5);
  }
  std::string ext = fs::path(PercentDecode(uri)).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".ktx2") return "image/ktx2";
  return "";
}

// Whether a relative path stays inside its folder.
bool Inside(const std::string& path) {
  const fs::path p = fs::path(path).lexically_normal();
  return !p.empty() && !p.is_absolute() && *p.begin() != "..";
}

// Moves every image that a data URI or a file inside the input's folder holds into a view of
// the .glb's new bytes, with its media type, so that the .glb names no file; or, for a
// .gltf (side set), adds each image file inside the input's folder to side, to be written
// beside the output under the same relative path. Images of an absolute path or another
// scheme, of a path out of the input's folder, or of no known media type stay as they are
// (their URIs rebased).
// Returns whether each image was handled so.
std::vector<bool> EmbedImages(Json& doc, NewData* data, const ResourceReader& read,
                              std::vector<GltfSideFile>* side, std::vector<std::string>& notes) {
  std::vector<bool> handled;
  if (!doc.contains("images") || !doc["images"].is_array()) return handled;
  handled.assign(doc["images"].size(), false);
  // An image that cannot be read stays a URI: the geometry does not need it.
  auto bytes_of = [&](const std::string& path, std::string& out) {
    try {
      if (!read) throw Error("no reader");
      out = read(path);
      return true;
    } catch (const Error&) {
      notes.push_back("image " + path +
                      " cannot be read, so the output names it as the input does");
      return false;
    }
  };
  for (std::size_t i = 0; i < handled.size(); ++i) {
    Json& image = doc["images"][i];
    if (!image.is_object() || !image.contains("uri") || !image["uri"].is_string()) continue;
    const std::string uri = image["uri"].get<std::string>();
    if (side) {
      // A .gltf keeps its images as URIs: the files it needs go beside it.
      if (IsDataUri(uri) || !IsRelative(uri) || !Inside(PercentDecode(uri))) continue;
      std::string file;
      if (!bytes_of(PercentDecode(uri), file)) continue;
      side->push_back({PercentDecode(uri), std::move(file)});
      image["uri"] =
          PercentEncode(fs::path(PercentDecode(uri)).lexically_normal().generic_string());
      handled[i] = true;
      continue;
    }
    const std::string type = image.contains("mimeType") && image["mimeType"].is_string()
                                 ? image["mimeType"].get<std::string>()
                                 : ImageType(uri);
    if (type.empty()) continue;
    std::vector<std::uint8_t> bytes;
    if (IsDataUri(uri)) {
      std::string ignored;
      std::vector<unsigned char> decoded;
      if (!tinygltf::DecodeDataURI(&decoded, ignored, uri, 0, false)) continue;
      bytes.assign(decoded.begin(), decoded.end());
    } else {
      if (!IsRelative(uri) || !Inside(PercentDecode(uri))) continue;
      std::string file;
      if (!bytes_of(PercentDecode(uri), file)) continue;
      bytes.assign(file.begin(), file.end());
    }
    image.erase("uri");
    image["mimeType"] = type;
    image["bufferView"] = data->AddView(bytes, 0, 0);
    handled[i] = true;
  }
  return handled;
}

Json Parse(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throw Error(std::string("the glTF JSON cannot be parsed again: ") + e.what());
  }
}

// Bytes of a primitive's vertex data per vertex: every attribute and morph target, each
// element 4-byte aligned as written.
std::size_t VertexBytes(const tinygltf::Model& model, const tinygltf::Primitive& p) {
  std::size_t bytes = 0;
  auto add = [&](int accessor) {
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(accessor)];
    bytes += Align4(static_cast<std::size_t>(
        std::max(0, tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType)) *
                        tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)))));
  };
  for (const auto& [name, accessor] : p.attributes) add(accessor);
  for (const auto& target : p.targets) {
    for (const auto& [name, accessor] : target) add(accessor);
  }
  return bytes;
}

// Counts primitive (file.primitives[index]) as what it stays: its indices, or its vertices
// in order without them.
void KeepList(const tinygltf::Model& model, const tinygltf::Primitive& p, std::size_t index,
              GltfWritten& written) {
  std::size_t entries = 0;
  if (p.indices >= 0) {
    entries = model.accessors[static_cast<std::size_t>(p.indices)].count;
  } else if (const auto position = p.attributes.find("POSITION"); position != p.attributes.end()) {
    entries = model.accessors[static_cast<std::size_t>(position->second)].count;
  }
  written.indices += static_cast<std::int64_t>(entries);
  written.lists.push_back({index, p.mode, static_cast<std::int64_t>(entries), p.indices >= 0});
}

// Why a primitive is better kept as it was: its strips would take no fewer bytes than its
// own indices (with its vertices when strips would weld them); "" when the strips pay.
std::string StripsDoNotPay(const tinygltf::Model& model, const tinygltf::Primitive& p,
                           const GltfPrimitive& read, const Mesh& result, bool allow_8bit) {
  const StripList list = ListStrips(result);
  if (list.strips.empty()) return "";
  const std::size_t strip_indices =
      lintavor::JoinedIndexCount(list.offsets.data(), list.strips.size());
  std::size_t strip_bytes = strip_indices * IndexSize(list, allow_8bit);
  std::size_t own_indices = 0, own_bytes = 0;
  const std::size_t vertex = VertexBytes(model, p);
  if (p.indices >= 0) {
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(p.indices)];
    own_indices = a.count;
    own_bytes =
        a.count *
        static_cast<std::size_t>(std::max(
            0, tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType))));
  } else {
    const auto position = p.attributes.find("POSITION");
    own_indices = model.accessors[static_cast<std::size_t>(position->second)].count;
    own_bytes = own_indices * vertex;
    strip_bytes += read.source.size() * vertex;
  }
  if (strip_bytes < own_bytes) return "";
  return "kept as it was: strips would take " + std::to_string(strip_indices) + " indices (" +
         std::to_string(strip_bytes) + " bytes" + (p.indices >= 0 ? "" : " with their vertices") +
         ") where it takes " + std::to_string(own_indices) +
         (p.indices >= 0 ? " indices (" : " vertices in order (") + std::to_string(own_bytes) +
         " bytes)";
}

std::string WriteEdited(const GltfFile& file, const std::vector<const Mesh*>& results,
                        const GltfWriteOptions& o, std::vector<std::string>& notes,
                        std::vector<GltfSideFile>& side, GltfWritten& written) {
  Json doc = Parse(file.json);
  const tinygltf::Model& model = *file.model;
  try {
    NewData data(doc);
    PruneCandidates unused;
    unused.views = file.unused_views;
    for (std::size_t i = 0; i < file.primitives.size(); ++i) {
      const GltfPrimitive& p = file.primitives[i];
      Json& primitive = doc.at("meshes").at(p.mesh_index).at("primitives").at(p.primitive_index);
      std::vector<Column> columns;
      if (o.strip_colors || !p.source.empty()) {
        columns = PrimitiveColumns(model, model.meshes[p.mesh_index].primitives[p.primitive_index]);
      }
      if (!o.always_strips && !o.strip_colors) {
        const std::string why =
            StripsDoNotPay(model, model.meshes[p.mesh_index].primitives[p.primitive_index], p,
                           *results[i], o.allow_8bit_indices);
        if (!why.empty()) {
          notes.push_back(p.label + ": " + why);
          KeepList(model, model.meshes[p.mesh_index].primitives[p.primitive_index], i, written);
          continue;
        }
      }
      const bool had_colors = primitive.contains("attributes") &&
                              primitive["attributes"].is_object() &&
                              primitive["attributes"].contains("COLOR_0");
      const std::size_t strip_indices = WriteStrips(
          data, primitive, *results[i], std::move(columns), p.source, o, unused.accessors);
      written.indices += static_cast<std::int64_t>(strip_indices);
      if (strip_indices == 0) {
        notes.push_back(p.label + " has no strips and is written as it was");
        KeepList(model, model.meshes[p.mesh_index].primitives[p.primitive_index], i, written);
      } else if (o.strip_colors && had_colors) {
        // Each output of a run says it again; the user needs to hear it once.
        const std::string note = p.label + ": its COLOR_0 is replaced by the strips' colours";
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
      }
    }
    const bool beside = !o.binary && o.output != "-";
    std::vector<bool> handled;
    if (o.binary) handled = EmbedImages(doc, &data, file.resources, nullptr, notes);
    if (beside) handled = EmbedImages(doc, nullptr, file.resources, &side, notes);
    const UriRebase rebase(file.folder, o.output);
    if (doc.contains("images") && doc["images"].is_array()) {
      for (std::size_t i = 0; i < doc["images"].size(); ++i) {
        if (i >= handled.size() || !handled[i]) rebase.Apply(doc["images"][i]);
      }
    }
    const std::string bin_name = fs::path(o.output).stem().string() + ".bin";
    return Finish(doc, data, &model, &rebase, o.binary, o.compress, unused,
                  beside ? &bin_name : nullptr, &side);
  } catch (const Json::exception& e) {
    throw Error(std::string("the file's JSON is not as glTF has it where the strips go (") +
                e.what() + ")");
  }
}

// What a new file's bytes come to at most: its columns, 32-bit indices for the strips
// joined, and with strip colours the columns again and a colour for each strip entry, every
// vertex being a strip's own at most. The triangles play no part: a new file holds only
// strips, and the caller may have released them.
std::size_t NewBytesAtMost(const Mesh& mesh, const std::vector<Column>& columns,
                           bool strip_colors) {
  std::size_t entries = 0;
  for (const Strip& s : mesh.strips) entries += s.indices.size() + 3;
  std::size_t column_bytes = 0, vertex_bytes = 0;
  for (const Column& c : columns) {
    column_bytes += c.data.count * c.data.element_size + 4;
    vertex_bytes += Align4(c.data.element_size);
  }
  const std::size_t colored = strip_colors ? entries * (vertex_bytes + 16) + 4 : 0;
  return column_bytes + colored + 4 * entries + 4;
}

// Room in a .glb for its header and JSON beside the new bytes.
constexpr std::size_t kHeadRoom = std::size_t{64} << 10;

std::string WriteNew(const Mesh& mesh, const GltfWriteOptions& o, std::vector<std::string>& notes,
                     GltfWritten& written) {
  Json doc = {{"asset", {{"version", "2.0"}, {"generator", "orvu"}}},
              {"scene", 0},
              {"scenes", {{{"nodes", {0}}}}},
              {"nodes", {{{"mesh", 0}}}},
              {"meshes", {{{"primitives", {{{"attributes", Json::object()}}}}}}}};
  const std::size_t n = mesh.vertices.size();
  // The columns are made from the mesh as they are written into the file's bytes: only
  // checked here.
  for (const Vertex& v : mesh.vertices) {
    if (!std::isfinite(static_cast<float>(v.X)) || !std::isfinite(static_cast<float>(v.Y)) ||
        !std::isfinite(static_cast<float>(v.Z)))
      throw Error("a vertex coordinate does not fit glTF's 32-bit floats");
  }
  auto position = [&](std::size_t i, std::uint8_t* to) {
    const Vertex& v = mesh.vertices[i];
    const float c[3] = {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
    std::memcpy(to, c, sizeof c);
  };
  auto normal = [&](std::size_t i, std::uint8_t* to) {
    const Vertex& v = mesh.normals[i];
    const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    const float c[3] = {static_cast<float>(v.X / length), static_cast<float>(v.Y / length),
                        static_cast<float>(v.Z / length)};
    std::memcpy(to, c, sizeof c);
  };
  std::vector<Column> columns;
  columns.push_back({"POSITION", -1, FloatColumn(n), "VEC3", true, false, position});
  if (!mesh.normals.empty()) {
    bool unit = true;
    for (std::size_t i = 0; i < n && unit; ++i) {
      const Vertex& v = mesh.normals[i];
      const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
      unit = std::isfinite(length) && length > 0;
    }
    if (unit) {
      columns.push_back({"NORMAL", -1, FloatColumn(n), "VEC3", false, false, normal});
    } else {
      notes.push_back("normals left out of " + o.output +
                      ": glTF wants unit normals and some have no direction");
    }
  }
  NewData data(doc);
  data.Reserve(NewBytesAtMost(mesh, columns, o.strip_colors) + kHeadRoom);
  std::vector<std::size_t> replaced;
  const std::size_t strip_indices = WriteStrips(data, doc["meshes"][0]["primitives"][0], mesh,
                                                std::move(columns), {}, o, replaced);
  if (strip_indices == 0) throw Error("the mesh has no strips to write as glTF");
  written.indices += static_cast<std::int64_t>(strip_indices);
  return Finish(doc, data, nullptr, nullptr, o.binary, o.compress, {}, nullptr, nullptr);
}

std::string OutputName(const GltfWriteOptions& o) {
  return o.output == "-" ? "standard output" : o.output;
}

}  // namespace

std::string WriteGltf(const GltfFile& file, const std::vector<const Mesh*>& results,
                      const GltfWriteOptions& o, std::vector<std::string>& notes,
                      std::vector<GltfSideFile>& side, GltfWritten* written) {
  GltfWritten count;
  try {
    std::string bytes = WriteEdited(file, results, o, notes, side, count);
    if (written != nullptr) *written = count;
    return bytes;
  } catch (const Error& e) {
    throw Error(OutputName(o) + ": " + e.what());
  }
}

std::string WriteGltf(const Mesh& mesh, const GltfWriteOptions& o, std::vector<std::string>& notes,
                      GltfWritten* written) {
  GltfWritten count;
  try {
    std::string bytes = WriteNew(mesh, o, notes, count);
    if (written != nullptr) *written = count;
    return bytes;
  } catch (const Error& e) {
    throw Error(OutputName(o) + ": " + e.what());
  }
}

}  // namespace meshio
