// The glTF reader and writer on any bytes. An even first byte makes the rest a .glb
// file; an odd one makes it a .gltf file up to the first zero byte, and the bytes after it
// the content of every external file that a URI names. The reader either refuses the file
// with meshio::Error naming it or returns meshes whose every index names one of their
// vertices. Each mesh then gets one strip per triangle and is written back (.glb, with
// strip colours and with --compress meshopt when the first byte says so), as the module's
// result would be;
// reading that again must give the same triangles, less the degenerate ones. Anything else, a
// refusal to write included, is a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/mesh_checks.h"
#include "meshio/error.h"
#include "meshio/gltf_reader.h"
#include "meshio/gltf_writer.h"

namespace {

using fuzz::Finding;

bool IsDegenerate(const meshio::Triangle& t) {
  return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

void CheckMesh(const meshio::Mesh& mesh, const meshio::GltfPrimitive& p) {
  fuzz::CheckMesh(mesh);
  if (!p.source.empty() && p.source.size() != mesh.vertices.size())
    Finding("a weld map without one entry per vertex");
  if (mesh.triangles.empty()) Finding("a primitive read without triangles");
}

std::size_t RealTriangles(const meshio::Mesh& mesh) {
  std::size_t n = 0;
  for (const meshio::Triangle& t : mesh.triangles) n += IsDegenerate(t) ? 0 : 1;
  return n;
}

// One strip per triangle, leaving out the degenerate ones as the module does.
meshio::Mesh WithStrips(const meshio::Mesh& mesh) {
  meshio::Mesh out = mesh;
  for (const meshio::Triangle& t : mesh.triangles) {
    if (!IsDegenerate(t)) out.strips.push_back({{t[0], t[1], t[2]}, {0.9f, 0.8f, 0.7f, 0.0f}});
  }
  return out;
}

void RoundTrip(const meshio::GltfFile& file, const std::vector<meshio::Mesh>& meshes, bool colors,
               bool compress, const meshio::ResourceReader& resources) {
  std::vector<meshio::Mesh> results;
  std::vector<const meshio::Mesh*> pointers;
  for (const meshio::Mesh& m : meshes) results.push_back(WithStrips(m));
  for (const meshio::Mesh& m : results) pointers.push_back(&m);
  std::vector<std::string> notes;
  std::vector<meshio::GltfSideFile> side;
  meshio::GltfWriteOptions options{true, colors, "fuzz.glb"};
  if (compress) options.compress = meshio::GltfCompression::kMeshopt;
  const std::string bytes = meshio::WriteGltf(file, pointers, options, notes, side);
  std::vector<meshio::Mesh> again;
  try {
    meshio::ReadGltf(bytes, "again", true, resources, again);
  } catch (const meshio::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Finding("a written file that does not read back");
  }
  std::size_t before = 0, after = 0;
  for (const meshio::Mesh& m : meshes) before += RealTriangles(m);
  for (const meshio::Mesh& m : again) after += RealTriangles(m);
  if (before != after) Finding("a written file with other triangles than were read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool binary = data[0] % 2 == 0;
  const bool colors = data[0] & 2;
  const bool compress = data[0] & 4;
  const std::size_t split = binary ? std::string::npos : rest.find('\0');
  const std::string file = split == std::string::npos ? rest : rest.substr(0, split);
  const std::string external = split == std::string::npos ? "" : rest.substr(split + 1);
  const meshio::ResourceReader resources = [&](const std::string&) {
    if (external.empty()) throw meshio::Error("no such file");
    return external;
  };
  const std::string name = "fuzz";
  std::vector<meshio::Mesh> meshes;
  meshio::GltfFile gltf;
  try {
    gltf = meshio::ReadGltf(file, name, binary, resources, meshes);
  } catch (const meshio::Error& e) {
    if (std::string(e.what()).rfind(name + ": ", 0) != 0)
      Finding("an error that does not name the file");
    return 0;
  }
  if (meshes.size() != gltf.primitives.size()) Finding("not one mesh per primitive read");
  for (std::size_t i = 0; i < meshes.size(); ++i) CheckMesh(meshes[i], gltf.primitives[i]);
  RoundTrip(gltf, meshes, colors, compress, resources);
  return 0;
}
