/*
 * Reads a .gltf or .glb into a tinygltf model, the JSON text that goes with it, and a Mesh for
 * each primitive that is made of triangles. ReadGltf runs the steps in a fixed order: compressed
 * parts are decoded, the JSON is parsed on its own and searched for index accessors that tinygltf
 * refuses, tinygltf reads the file without those, and the two numberings are compared before the
 * indices go back into the model. ReadPrimitive then reads each primitive, giving a reason for one
 * that is left as it is and throwing Error for a faulty one. The helpers throw without naming the
 * file; ReadGltf adds the primitive's label and the file.
 */
#include "meshio/gltf_reader.h"

#include <sys/stat.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/strip_triangles.h"
#include "meshio/error.h"
#include "meshio/file_io.h"
#include "meshio/glb_container.h"
#include "meshio/gltf_accessor.h"
#include "meshio/gltf_decompress.h"

namespace meshio {
namespace {

constexpr int kTriangles = TINYGLTF_MODE_TRIANGLES;
constexpr int kStrip = TINYGLTF_MODE_TRIANGLE_STRIP;
constexpr int kFan = TINYGLTF_MODE_TRIANGLE_FAN;

// tinygltf's file callbacks over a ResourceReader: FileExists reads the file once and
// keeps it for ReadWholeFile; the first refusal is kept to be reported as it is.
struct Resources {
  // Borrowed from the caller of Parse, so it has to outlive the load.
  const ResourceReader* read = nullptr;
  // Keyed by the path as Relative returns it, so that "./a.bin" and "a.bin" are one entry.
  std::map<std::string, std::string> loaded;
  std::string refusal;
};

// Strips one leading "./" and leaves the rest of the path alone. The tinygltf callbacks and
// FileBuffers both use it, so a ResourceReader is asked for a file by the same name from either.
std::string Relative(const std::string& path) {
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

// The whole read happens here rather than in ReadResource, because a refusal can be recorded here.
// An Error is caught and turned into false instead of being thrown through tinygltf; Parse throws
// its text afterwards.
bool Exists(const std::string& path, void* user) {
  auto& r = *static_cast<Resources*>(user);
  const std::string key = Relative(path);
  if (r.loaded.count(key) != 0) return true;
  try {
    // The entry is made after the read has succeeded, so a refused path leaves nothing behind for
    // ReadResource to find.
    r.loaded.emplace(key, (*r.read)(key));
    return true;
  } catch (const Error& e) {
    if (r.refusal.empty()) r.refusal = e.what();
    return false;
  }
}

// Paths stay as the document gives them; finding the folder is the ResourceReader's work.
std::string Expand(const std::string& path, void*) { return path; }

bool ReadResource(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                  void* user) {
  auto& r = *static_cast<Resources*>(user);
  const auto it = r.loaded.find(Relative(path));
  // A path gets here without an entry when Exists refused it or was not asked about it.
  if (it == r.loaded.end()) {
    if (err) *err = "not read";
    return false;
  }
  out->assign(it->second.begin(), it->second.end());
  return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "orvu writes glTF files itself";
  return false;
}

// Images are kept as the file has them, so nothing decodes them.
bool KeepImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  // Returning false would make tinygltf fail the whole file over an image.
  return true;
}

// tinygltf's own refusals that say little to a user of orvu, told in orvu's words; the
// others are clear enough as they are.
std::string InOurWords(const std::string& err) {
  static const std::pair<const char*, const char*> kSaid[] = {
      {"JSON string too short", "it is too short to be glTF JSON"},
      {"Invalid binary data in `Buffer', or GLB with empty BIN chunk",
       "a buffer without a URI, but the .glb has no BIN chunk to hold its bytes"},
      {"Invalid `byteLength'. Must be equal or less than binary size",
       "a buffer without a URI is longer than the .glb's BIN chunk"},
  };
  for (const auto& [said, ours] : kSaid) {
    // rfind at position 0 tests for a prefix, so a message still matches when tinygltf adds
    // details or a newline after it.
    if (err.rfind(said, 0) == 0) return ours;
  }
  return err;
}

std::shared_ptr<tinygltf::Model> Parse(const std::string& bytes, bool binary,
                                       Resources& resources) {
  tinygltf::TinyGLTF loader;
  // The loader gets a pointer to resources, which therefore has to live until the load is over.
  // The base folder given to the load below is empty, so that no folder is put in front of the
  // URIs.
  loader.SetFsCallbacks({&Exists, &Expand, &ReadResource, &RefuseWrite, &resources});
  loader.SetImageLoader(&KeepImage, nullptr);
  auto model = std::make_shared<tinygltf::Model>();
  std::string err, warn;
  // tinygltf takes the size as an unsigned int. Without this check before the cast, a file of 4
  // GiB and 10 bytes would be read as one of 10 bytes.
  if (bytes.size() > std::numeric_limits<unsigned int>::max())
    throw Error("the file is larger than 4 GiB");
  const auto size = static_cast<unsigned int>(bytes.size());
  const bool ok =
      binary ? loader.LoadBinaryFromMemory(model.get(), &err, &warn,
                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                           size, "")
             : loader.LoadASCIIFromString(model.get(), &err, &warn, bytes.data(), size, "");
  // Checked before ok, because the reader's own refusal says more than the message tinygltf makes
  // of a file it could not find.
  if (!resources.refusal.empty()) throw Error(resources.refusal);
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    throw Error(err.empty() ? std::string("tinygltf cannot read it") : InOurWords(err));
  }
  return model;
}

// Gives, for example, mesh 2 "door", primitive 0, or mesh 2, primitive 0 when the mesh has no
// name.
std::string Label(const tinygltf::Model& model, std::size_t m, std::size_t p) {
  const std::string& name = model.meshes[m].name;
  return "mesh " + std::to_string(m) + (name.empty() ? "" : " \"" + name + "\"") + ", primitive " +
         std::to_string(p);
}

std::vector<Vertex> Vectors(const AccessorData& a, const std::string& what) {
  if (a.type != TINYGLTF_TYPE_VEC3) throw Error(what + " is not of type VEC3");
  std::vector<Vertex> out(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    out[i] = {a.Value(i, 0), a.Value(i, 1), a.Value(i, 2)};
    // One NaN or infinity refuses the whole accessor, so the vertices and normals of a Mesh are
    // finite.
    if (!std::isfinite(out[i].X) || !std::isfinite(out[i].Y) || !std::isfinite(out[i].Z)) {
      throw Error(what + " holds a number that is not finite");
    }
  }
  return out;
}

std::vector<std::uint32_t> Indices(const AccessorData& a, std::size_t vertices,
                                   const std::string& what) {
  // With these three component types each raw value fits the 32-bit cast below.
  if (a.type != TINYGLTF_TYPE_SCALAR ||
      (a.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
       a.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
       a.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
    throw Error(what + ": indices must be unsigned 8-, 16- or 32-bit scalars");
  }
  std::vector<std::uint32_t> out(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    out[i] = static_cast<std::uint32_t>(a.Raw(i, 0));
    // Triangles uses these numbers without checking them again. As ReadPrimitive limits the vertex
    // count to the int32 range, an index that passes here also fits the signed indices of a
    // Triangle.
    if (out[i] >= vertices) {
      throw Error(what + ": index " + std::to_string(out[i]) + " is not one of the " +
                  std::to_string(vertices) + " vertices");
    }
  }
  return out;
}

// Every accessor that gives a primitive's vertices their data: the attributes and the
// morph targets' attributes.
std::vector<int> VertexAccessors(const tinygltf::Primitive& p) {
  // The index accessor is not among them; ReadPrimitive adds it where it needs it. An accessor
  // that is named twice is listed twice.
  std::vector<int> out;
  for (const auto& [name, accessor] : p.attributes) out.push_back(accessor);
  for (const auto& target : p.targets) {
    for (const auto& [name, accessor] : target) out.push_back(accessor);
  }
  return out;
}

struct BytesHash {
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Every vertex accessor of a primitive, read, so that a fault in any of them is found
// before the module runs rather than when the file is written back.
std::vector<AccessorData> ReadVertexData(const tinygltf::Model& model, const tinygltf::Primitive& p,
                                         std::size_t count) {
  std::vector<AccessorData> data;
  for (const int accessor : VertexAccessors(p)) {
    data.push_back(ReadAccessor(model, accessor));
    // Equal counts are also what lets Weld take element i of each accessor as the data of vertex
    // i.
    if (data.back().count != count) {
      throw Error("accessor " + std::to_string(accessor) + " has " +
                  std::to_string(data.back().count) + " elements where POSITION has " +
                  std::to_string(count));
    }
  }
  return data;
}

// Welds vertices equal in every attribute: returns the welded index of each vertex and
// fills source with the first vertex of each welded one.
std::vector<std::uint32_t> Weld(const std::vector<AccessorData>& data, std::size_t count,
                                std::vector<std::uint32_t>& source) {
  // The bytes of one vertex over all its accessors. Float positions, normals and one set of
  // texture coordinates, for example, make a row of 12 + 12 + 8 = 32 bytes.
  std::size_t row = 0;
  for (const AccessorData& a : data) row += a.element_size;
  std::string rows(row * count, '\0');
  // The attributes of each vertex are laid side by side in one row, so that comparing two vertices
  // is one comparison of bytes. It is exact: 0.0 and -0.0 differ in a bit and are not welded.
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = i * row;
    for (const AccessorData& a : data) {
      std::memcpy(rows.data() + at, a.bytes.data() + i * a.element_size, a.element_size);
      at += a.element_size;
    }
  }
  // The keys are views into rows, which must not be changed or moved while the map is in use.
  std::unordered_map<std::string_view, std::uint32_t, BytesHash> seen;
  seen.reserve(count);
  std::vector<std::uint32_t> welded(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The number offered is the size of source before the push below, which is where a new vertex
    // will stand. Vertices A, B, A, C give source {0, 1, 3} and welded {0, 1, 0, 2}. The numbering
    // relies on source being empty at the start.
    const auto [it, fresh] = seen.try_emplace(std::string_view(rows).substr(i * row, row),
                                              static_cast<std::uint32_t>(source.size()));
    if (fresh) source.push_back(static_cast<std::uint32_t>(i));
    welded[i] = it->second;
  }
  return welded;
}

// s holds vertex numbers in drawing order, already checked against the vertex count or made by
// Weld. Fewer than three of them give no triangle, which ReadPrimitive reports as a reason to
// skip.
std::vector<Triangle> Triangles(int mode, const std::vector<std::uint32_t>& s) {
  auto at = [&](std::size_t i) { return static_cast<std::int32_t>(s[i]); };
  std::vector<Triangle> out;
  if (mode == kTriangles) {
    out.reserve(s.size() / 3);
    // An incomplete triangle at the end is dropped: seven entries give two triangles. Writing i +
    // 2 < size rather than i < size - 2 keeps the unsigned subtraction from wrapping on short
    // sequences.
    for (std::size_t i = 0; i + 2 < s.size(); i += 3)
      out.push_back({{at(i), at(i + 1), at(i + 2)}});
    return out;
  }
  if (mode == kStrip) {
    lintavor::ForEachStripTriangle(
        s.data(), s.size(), [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::size_t) {
          out.push_back({{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                          static_cast<std::int32_t>(c)}});
        });
    return out;
  }
  // glTF's fan: vertices i + 1, i + 2 and 0 for each i.
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    // The sequence {5, 6, 7, 8} gives (6, 7, 5) and (7, 8, 5).
    const Triangle t{{at(i + 1), at(i + 2), at(0)}};
    // Degenerate triangles are left out here, while the list mode above keeps them, so triangle k
    // of a fan need not come from step k.
    if (!lintavor::IsDegenerate(t[0], t[1], t[2])) out.push_back(t);
  }
  return out;
}

// The primitive as a mesh, or why it is left as it is (empty: read).
std::string ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& p,
                          GltfPrimitive& out, Mesh& mesh) {
  // tinygltf leaves a negative mode where the file gives none, and glTF's default is triangles.
  const int mode = p.mode < 0 ? kTriangles : p.mode;
  if (mode != kTriangles && mode != kStrip && mode != kFan)
    return "mode " + std::to_string(mode) + " is not triangles";
  const auto position = p.attributes.find("POSITION");
  if (position == p.attributes.end()) return "no POSITION";
  std::vector<int> accessors = VertexAccessors(p);
  if (p.indices >= 0) accessors.push_back(p.indices);
  // Done for all the accessors before any is read: a number out of range is a fault and throws,
  // while compressed data is a reason to leave the primitive alone and has to be noticed before
  // its fallback bytes are taken for real ones.
  for (const int accessor : accessors) {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size()) {
      throw Error("it names accessor " + std::to_string(accessor) + ", which does not exist");
    }
    // EXT_meshopt_compression and its kind leave only fallback bytes in the view's buffer.
    const int view = model.accessors[static_cast<std::size_t>(accessor)].bufferView;
    if (view >= 0 && static_cast<std::size_t>(view) < model.bufferViews.size() &&
        !model.bufferViews[static_cast<std::size_t>(view)].extensions.empty()) {
      return "its data is in a buffer view with extensions (compressed)";
    }
  }
  const AccessorData positions = ReadAccessor(model, position->second);
  const std::size_t count = positions.count;
  // Triangles stores vertex numbers as signed 32-bit integers.
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("POSITION has more vertices than orvu can number");
  }
  // Read for indexed primitives as well, where it serves to find faults; its contents are used by
  // Weld alone.
  const std::vector<AccessorData> data = ReadVertexData(model, p, count);
  std::vector<Vertex> vertices = Vectors(positions, "POSITION");
  std::vector<Vertex> normals;
  if (const auto normal = p.attributes.find("NORMAL"); normal != p.attributes.end()) {
    normals = Vectors(ReadAccessor(model, normal->second), "NORMAL");
    if (normals.size() != count) throw Error("NORMAL and POSITION have different counts");
  }
  std::vector<std::uint32_t> sequence;
  // With indices the vertices stay as the file has them and out.source stays empty, so vertex i of
  // the mesh is element i of the accessors. Without indices they are welded, and out.source gives
  // the file's vertex for each one of the mesh.
  if (p.indices >= 0) {
    sequence =
        Indices(ReadAccessor(model, p.indices), count, "accessor " + std::to_string(p.indices));
  } else {
    sequence = Weld(data, count, out.source);
    std::vector<Vertex> kept(out.source.size()),
        kept_normals(normals.empty() ? 0 : out.source.size());
    // Position and normal come from the same first vertex, and as the weld compares every
    // attribute, the vertices merged into it have equal ones.
    for (std::size_t k = 0; k < out.source.size(); ++k) {
      kept[k] = vertices[out.source[k]];
      if (!normals.empty()) kept_normals[k] = normals[out.source[k]];
    }
    vertices = std::move(kept);
    normals = std::move(kept_normals);
  }
  mesh.triangles = Triangles(mode, sequence);
  if (mesh.triangles.empty()) return "no triangles";
  if (mesh.triangles.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("more triangles than orvu can number");
  }
  mesh.vertices = std::move(vertices);
  mesh.normals = std::move(normals);
  return "";
}

// tinygltf leaves out what it cannot read, such as a primitive without attributes, so
// that its numbering can part from the file's. The writer edits the file's own JSON by
// tinygltf's numbers, so the two must agree on everything it touches.
void CheckNumbering(const nlohmann::json& doc, const tinygltf::Model& model) {
  // An array that is missing counts as 0, as it does in tinygltf's model. A member that is not an
  // array counts as the largest number there is, which matches no real size and so is refused.
  auto count = [](const nlohmann::json& object, const char* array) -> std::size_t {
    if (!object.is_object() || !object.contains(array)) return 0;
    return object[array].is_array() ? object[array].size()
                                    : std::numeric_limits<std::size_t>::max();
  };
  auto check = [](std::size_t found, std::size_t read, const std::string& what) {
    if (found != read) throw Error(what + " that tinygltf cannot read");
  };
  check(count(doc, "buffers"), model.buffers.size(), "buffers");
  check(count(doc, "bufferViews"), model.bufferViews.size(), "buffer views");
  check(count(doc, "accessors"), model.accessors.size(), "accessors");
  check(count(doc, "meshes"), model.meshes.size(), "meshes");
  // The loops rely on the checks before them. Once the counts agree, a mesh in the model means
  // that doc has a meshes array of the same length, so the const lookups below find what they ask
  // for; primitives and targets follow the same pattern.
  for (std::size_t m = 0; m < model.meshes.size(); ++m) {
    const nlohmann::json& mesh = doc["meshes"][m];
    // If the file has three primitives and tinygltf left one out, 3 against 2 is refused here,
    // before the writer could edit the wrong one.
    check(count(mesh, "primitives"), model.meshes[m].primitives.size(),
          "mesh " + std::to_string(m) + " has primitives");
    for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
      const nlohmann::json& primitive = mesh["primitives"][p];
      const tinygltf::Primitive& read = model.meshes[m].primitives[p];
      const std::string where =
          "mesh " + std::to_string(m) + ", primitive " + std::to_string(p) + " has";
      // Attributes are an object, so their members are counted; anything that is not an object
      // counts as none.
      check(primitive.is_object() && primitive.contains("attributes") &&
                    primitive["attributes"].is_object()
                ? primitive["attributes"].size()
                : 0,
            read.attributes.size(), where + " attributes");
      check(count(primitive, "targets"), read.targets.size(), where + " morph targets");
      for (std::size_t t = 0; t < read.targets.size(); ++t) {
        const nlohmann::json& target = primitive["targets"][t];
        check(target.is_object() ? target.size() : 0, read.targets[t].size(),
              where + " morph target attributes");
      }
    }
  }
}

nlohmann::json ParseJson(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // nlohmann's text starts with its exception's code, which says nothing to a user.
    const std::string what = e.what();
    const std::size_t code = what.rfind("] ", what.find(']'));
    throw Error("its JSON is not valid: " +
                (what.rfind("[json.exception.", 0) == 0 && code != std::string::npos
                     ? what.substr(code + 2)
                     : what));
  }
}

// A .glb's buffers without a URI are read from its BIN chunk, where tinygltf fails on one of
// no bytes (glTF wants at least one) rather than refusing it.
void CheckGlbBuffers(const nlohmann::json& doc) {
  // A document of another shape passes, as do buffers with a URI or without a byteLength; this
  // check is for the one fault.
  if (!doc.is_object() || !doc.contains("buffers") || !doc["buffers"].is_array()) return;
  const nlohmann::json& buffers = doc["buffers"];
  for (std::size_t b = 0; b < buffers.size(); ++b) {
    const nlohmann::json& buffer = buffers[b];
    if (!buffer.is_object() || buffer.contains("uri")) continue;
    const auto length = buffer.find("byteLength");
    if (length != buffer.end() && length->is_number() && *length <= 0) {
      throw Error("buffer " + std::to_string(b) +
                  " has a byteLength of 0, and glTF wants at least one byte");
    }
  }
}

// A primitive whose index accessor has no buffer view: zeros by glTF, with sparse values
// perhaps, which tinygltf refuses ("invalid bufferView").
struct UnbackedIndices {
  // Positions in the file's own JSON. They are used on tinygltf's model as well, which holds
  // because CheckNumbering runs in between.
  std::size_t mesh = 0, primitive = 0;
  int accessor = -1;
};

std::vector<UnbackedIndices> FindUnbackedIndices(const nlohmann::json& doc) {
  std::vector<UnbackedIndices> found;
  if (!doc.is_object() || !doc.contains("meshes") || !doc["meshes"].is_array() ||
      !doc.contains("accessors") || !doc["accessors"].is_array())
    return found;
  const nlohmann::json& accessors = doc["accessors"];
  const nlohmann::json& meshes = doc["meshes"];
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    if (!meshes[m].is_object() || !meshes[m].contains("primitives") ||
        !meshes[m]["primitives"].is_array())
      continue;
    const nlohmann::json& primitives = meshes[m]["primitives"];
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      if (!primitives[p].is_object() || !primitives[p].contains("indices")) continue;
      const nlohmann::json& indices = primitives[p]["indices"];
      // Parsed indices that are not negative are unsigned in nlohmann's JSON. A negative,
      // fractional or out-of-range one is not collected and stays in the document that tinygltf
      // reads.
      if (!indices.is_number_unsigned() || indices.get<std::size_t>() >= accessors.size()) continue;
      const nlohmann::json& accessor = accessors[indices.get<std::size_t>()];
      if (accessor.is_object() && !accessor.contains("bufferView") &&
          indices.get<std::size_t>() <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        found.push_back({m, p, indices.get<int>()});
    }
  }
  return found;
}

// The file as tinygltf is to read it: without the index accessors it refuses, which go back
// into its model once it is read.
std::string WithoutIndices(nlohmann::json doc, const std::vector<UnbackedIndices>& unbacked,
                           const std::string& bytes, bool binary) {
  // doc is a copy, so the caller's document keeps its indices. Only the reference is erased; the
  // accessor stays, and with it the numbering of the others.
  for (const UnbackedIndices& u : unbacked)
    doc["meshes"][u.mesh]["primitives"][u.primitive].erase("indices");
  if (!binary) return doc.dump();
  // The BIN chunk goes along unchanged, and has_bin tells an empty chunk from none.
  const GlbChunks chunks = SplitGlb(bytes);
  return JoinGlb(doc.dump(), std::string(chunks.bin), chunks.has_bin);
}

bool Absolute(const std::string& path) {
  // The empty path counts as absolute too, so that it is refused; FolderResources tests for it
  // first to give a clearer message.
  if (path.empty() || path[0] == '/' || path[0] == '\\') return true;
  const std::size_t colon = path.find(':');
  // A colon before any slash makes the path absolute: "C:a.bin" has no slash, and npos is greater
  // than any position. In "a/b:c" the slash comes first, so it stays relative.
  return colon != std::string::npos && path.find('/') > colon;  // a scheme, or a drive letter
}

// The bytes of a buffer of the file as its JSON names them, for the decoders, which run
// before tinygltf reads the file.
BufferBytes FileBuffers(const nlohmann::ordered_json& doc, const std::string& bytes, bool binary,
                        const ResourceReader& resources) {
  // The function returned holds references to doc, bytes and resources and must not outlive them.
  // Decompress uses it within a single call.
  return [&doc, &bytes, binary, &resources](std::size_t b) -> std::string {
    const auto buffers = doc.find("buffers");
    const std::size_t count =
        buffers != doc.end() && buffers->is_array() ? buffers->size() : std::size_t{0};
    if (b >= count) {
      throw Error("a compressed part names buffer " + std::to_string(b) + ", but the file has " +
                  std::to_string(count) + (count == 1 ? " buffer" : " buffers"));
    }
    const nlohmann::ordered_json& buffer = (*buffers)[b];
    if (!buffer.is_object() || !buffer.contains("uri")) {
      // In glTF the BIN chunk belongs to the first buffer, so a later one without a URI has no
      // bytes to offer.
      if (binary && b == 0) {
        const GlbChunks chunks = SplitGlb(bytes);
        if (!chunks.has_bin) throw Error("buffer 0 has no URI, but the .glb has no BIN chunk");
        return std::string(chunks.bin);
      }
      throw Error("buffer " + std::to_string(b) + " holds compressed data but has no URI");
    }
    if (!buffer["uri"].is_string())
      throw Error("buffer " + std::to_string(b) + " has a URI that is not a string");
    std::string uri = buffer["uri"].get<std::string>();
    if (tinygltf::IsDataURI(uri)) {
      std::vector<unsigned char> data;
      std::string mime;
      // The 0 and false ask for no particular size, so the data is returned at whatever length it
      // decodes to.
      if (!tinygltf::DecodeDataURI(&data, mime, uri, 0, false))
        throw Error("buffer " + std::to_string(b) + "'s data URI does not decode");
      return std::string(data.begin(), data.end());
    }
    // The bytes are not kept here. A file that the decoded document still names is read again
    // through Exists.
    return resources(Relative(uri));
  };
}

// The file with its compressed parts decoded (gltf_decompress.h): its JSON text and its
// bytes as tinygltf is to read them; both stay as they are when nothing is compressed.
void Decompress(std::string& json, std::string& bytes, bool binary, const ResourceReader& resources,
                std::vector<std::string>& decoded, std::vector<std::size_t>& unused_views) {
  // An ordered document, so that the text written back keeps the members in the file's order.
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(json);
  } catch (const nlohmann::json::exception&) {
    return;  // ParseJson says what is wrong
  }
  if (!DecompressGltf(doc, FileBuffers(doc, bytes, binary, resources), decoded, unused_views))
    return;
  // Nothing is written to json or bytes before the decoding has succeeded.
  json = doc.dump();
  if (!binary) {
    bytes = json;
    return;
  }
  // The old BIN chunk is kept as it was, since the decoded bytes are in the JSON as a data URI. It
  // has to be split off before bytes is replaced.
  const GlbChunks chunks = SplitGlb(bytes);
  bytes = JoinGlb(json, std::string(chunks.bin), chunks.has_bin);
}

}  // namespace

// The reader holds its own folder and progress, because ReadGltf stores it in the GltfFile, where
// it is still there after this call.
ResourceReader FolderResources(const std::string& folder, const Progress& progress) {
  return [folder, progress](const std::string& path) {
    if (path.empty())
      throw Error(
          "a buffer has an empty URI or none, and only the first buffer of a .glb may go without "
          "one");
    if (Absolute(path))
      throw Error("the buffer URI " + path + " is not a relative path; orvu reads only those");
    // With an empty folder the path is taken from the current directory.
    const std::string full = folder.empty() ? path : folder + "/" + path;
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted, while a folder or a
    // pipe is refused before it is opened.
    if (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      throw Error("the buffer file " + full + " does not exist");
    }
    return ReadWholeFile(full, progress);
  };
}

// Meshes are appended, one for each entry of out.primitives and in the same order; a skipped
// primitive adds to neither and leaves a line in out.skipped. When an error is thrown midway, the
// meshes read before it are still in the vector.
GltfFile ReadGltf(const std::string& bytes, const std::string& file, bool binary,
                  const ResourceReader& resources, std::vector<Mesh>& meshes) {
  GltfFile out;
  out.binary = binary;
  out.resources = resources;
  try {
    out.json = binary ? std::string(SplitGlb(bytes).json) : bytes;
    // A copy, since Decompress may replace it, together with out.json, by the decoded file. The
    // two have to change together, because doc is parsed from the one and tinygltf reads the
    // other.
    std::string source = bytes;
    Decompress(out.json, source, binary, resources, out.decoded, out.unused_views);
    const nlohmann::json doc = ParseJson(out.json);
    if (binary) CheckGlbBuffers(doc);
    // Searched after decoding, so that the indices are judged by the accessors as tinygltf will
    // see them.
    const std::vector<UnbackedIndices> unbacked = FindUnbackedIndices(doc);
    Resources r{&resources, {}, {}};
    const std::shared_ptr<tinygltf::Model> read =
        Parse(unbacked.empty() ? source : WithoutIndices(doc, unbacked, source, binary), binary, r);
    // Has to come before the indices go back, as it is what makes u.mesh and u.primitive valid
    // positions in the model.
    CheckNumbering(doc, *read);
    for (const UnbackedIndices& u : unbacked)
      read->meshes[u.mesh].primitives[u.primitive].indices = u.accessor;
    out.model = read;
    const tinygltf::Model& model = *out.model;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
      for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
        GltfPrimitive primitive;
        Mesh mesh;
        primitive.mesh_index = m;
        primitive.primitive_index = p;
        primitive.label = Label(model, m, p);
        try {
          const std::string why =
              ReadPrimitive(model, model.meshes[m].primitives[p], primitive, mesh);
          if (!why.empty()) {
            out.skipped.push_back(primitive.label + ": " + why);
            continue;
          }
        } catch (const Error& e) {
          // Thrown again with the label in front; the outer handler then adds the file.
          throw Error(primitive.label + ": " + e.what());
        }
        out.primitives.push_back(std::move(primitive));
        meshes.push_back(std::move(mesh));
      }
    }
  } catch (const Error& e) {
    FileError(file, 0, e.what());
  } catch (const std::bad_alloc&) {
    // Passed on as it is: running out of memory does not mean that the file is damaged, which the
    // next handler would report.
    throw;
  } catch (const std::exception& e) {
    // tinygltf and nlohmann throw on some faults that they do not report.
    FileError(file, 0,
              std::string("the glTF reader fails on it, so the file is damaged in a way orvu "
                          "cannot tell (") +
                  e.what() + ")");
  }
  return out;
}

}  // namespace meshio
