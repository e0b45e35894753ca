/*
 * Carries meshes between files and memory, choosing the reader or writer by format. ReadMeshInput
 * holds the file's bytes while Parse fills a MeshInput from them. After a run EncodeResults takes
 * the same MeshInput again, because a glTF input written as glTF is edited primitive by primitive,
 * with the results in the order of its meshes. In all other cases several results pass through
 * CombineMeshes first and are encoded as one mesh.
 */
#include "host/mesh_files.h"

#include <limits>

#include "host/error.h"
#include "host/progress.h"
#include "meshio/file_io.h"
#include "meshio/gltf_writer.h"
#include "meshio/obj_reader.h"
#include "meshio/obj_writer.h"
#include "meshio/off_reader.h"
#include "meshio/ply_reader.h"
#include "meshio/ply_writer.h"
#include "meshio/stl_reader.h"

namespace orvu {
namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (path == "-" || slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Only the glTF case fills labels and gltf; the others add exactly one mesh. Of the readers, only
// the OFF one is handed the notes.
MeshInput Parse(std::string_view bytes, const std::string& path, const std::string& name,
                MeshFormat format, ProgressFeed& progress) {
  MeshInput input;
  switch (format) {
    case MeshFormat::kPly:
      input.meshes.push_back(meshio::ReadPly(bytes, name, progress.Callback()));
      break;
    case MeshFormat::kObj:
      input.meshes.push_back(meshio::ReadObj(bytes, name));
      break;
    case MeshFormat::kOff:
      input.meshes.push_back(meshio::ReadOff(bytes, name, progress.Callback(), &input.notes));
      break;
    case MeshFormat::kStl:
      input.meshes.push_back(meshio::ReadStl(bytes, name, progress.Callback()));
      break;
    case MeshFormat::kGltf:
    case MeshFormat::kGlb: {
      const std::string folder = Folder(path);
      // The container is told by its first bytes, whatever the file's name says.
      const bool binary = bytes.rfind("glTF", 0) == 0;
      // The reader gets its own copy of the bytes, since the GltfFile lives on in the MeshInput
      // after ReadMeshInput has let go of the file.
      auto file = std::make_shared<GltfFile>(
          meshio::ReadGltf(std::string(bytes), name, binary,
                           meshio::FolderResources(folder, progress.Callback()), input.meshes));
      // Set before the pointer is stored, because MeshInput holds the file as const.
      file->folder = folder;
      for (const GltfPrimitive& p : file->primitives) input.labels.push_back(p.label);
      input.gltf = std::move(file);
      break;
    }
  }
  return input;
}

}  // namespace

MeshInput ReadMeshInput(const std::string& path, MeshFormat format) {
  ProgressFeed progress;
  const meshio::FileBytes file(path, progress.Callback());
  const std::string name = path == "-" ? "standard input" : path;
  // Every format alike, whatever its reader would make of no bytes.
  if (file.view().empty()) throw Error(name + ": the file is empty");
  // A file cut short while mapped reads as zeros past its new end: whatever the reader
  // made of them, the report is the change.
  const std::string changed = name + ": the file changed while it was read";
  // The file is declared outside the try so that both outcomes can ask whether it changed: a parse
  // that succeeded on altered bytes is thrown away like one that failed.
  try {
    MeshInput input = Parse(file.view(), path, name, format, progress);
    // This lands in the handler below too, which either throws the same text again or passes this
    // error on.
    if (file.changed()) throw Error(changed);
    return input;
  } catch (...) {
    if (file.changed()) throw Error(changed);
    // Rethrows the reader's own exception with its type, a meshio::Error for instance.
    throw;
  }
}

Mesh ReadMeshFile(const std::string& path, MeshFormat format) {
  MeshInput input = ReadMeshInput(path, format);
  // Only a run writes a glTF file through; one mesh needs triangles.
  if (input.meshes.empty())
    throw Error((path == "-" ? "standard input" : path) +
                ": no mesh primitive of triangles to read");
  // A single mesh is moved out without a copy; several are copied into one.
  return input.meshes.size() == 1 ? std::move(input.meshes[0]) : CombineMeshes(input.meshes);
}

std::string EncodeMesh(const Mesh& mesh, MeshFormat format, bool ascii_ply) {
  if (format == MeshFormat::kPly) return meshio::WritePly(mesh, ascii_ply);
  if (format == MeshFormat::kObj) return meshio::WriteObj(mesh);
  throw Error(std::string("orvu writes PLY, OBJ and glTF, not ") + FormatName(format));
}

std::string EncodeResults(const MeshInput& input, const std::vector<Mesh>& results,
                          MeshFormat format, const EncodeOptions& o,
                          std::vector<std::string>& notes, std::vector<meshio::GltfSideFile>& side,
                          meshio::GltfWritten* written) {
  // One mesh is encoded where it is held: a conditional expression would copy it whole.
  const bool edited = IsGltf(format) && input.gltf;  // the file's own primitives, one by one
  // Stays empty when there is one result or when the primitives are written one by one. In the
  // second case mesh may refer to this empty one, but is then not used.
  const Mesh combined = results.size() == 1 || edited ? Mesh() : CombineMeshes(results);
  const Mesh& mesh = results.size() == 1 ? results[0] : combined;
  if (!IsGltf(format)) return EncodeMesh(mesh, format, o.ascii_ply);
  // The values are matched to the options by position, so their order here must follow the
  // declaration of GltfWriteOptions.
  const meshio::GltfWriteOptions options{format == MeshFormat::kGlb, o.strip_colors,  o.path,
                                         o.allow_8bit_indices,       o.always_strips, o.compress};
  if (edited) {
    // Pointers into results, so that no mesh is copied; results must stay unchanged until
    // WriteGltf returns.
    std::vector<const Mesh*> meshes;
    for (const Mesh& m : results) meshes.push_back(&m);
    return meshio::WriteGltf(*input.gltf, meshes, options, notes, side, written);
  }
  return meshio::WriteGltf(mesh, options, notes, written);
}

Mesh CombineMeshes(const std::vector<Mesh>& meshes) {
  Mesh all;
  bool normals = true;
  // Normals run parallel to the vertices, so one mesh without them drops them for all: 3 vertices
  // with normals and 2 without would leave 3 normals for 5 vertices.
  for (const Mesh& m : meshes) normals = normals && !m.normals.empty();
  for (const Mesh& m : meshes) {
    // Tested before anything is added, so that base and every renumbered index fit in 32 signed
    // bits.
    if (all.vertices.size() + m.vertices.size() >
        static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw Error("the meshes together have more vertices than one mesh can number");
    }
    // Taken before this mesh's vertices go in. After a mesh of 4 vertices, base is 4 and the next
    // mesh's triangle 0, 1, 2 becomes 4, 5, 6.
    const auto base = static_cast<std::int32_t>(all.vertices.size());
    all.vertices.insert(all.vertices.end(), m.vertices.begin(), m.vertices.end());
    if (normals) all.normals.insert(all.normals.end(), m.normals.begin(), m.normals.end());
    for (TTriangle t : m.triangles) {
      for (int k = 0; k < 3; ++k) t[k] += base;
      all.triangles.push_back(t);
    }
    for (Strip s : m.strips) {
      for (std::int32_t& v : s.indices) v += base;
      all.strips.push_back(std::move(s));
    }
  }
  return all;
}

}  // namespace orvu
