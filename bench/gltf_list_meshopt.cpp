// gltf_list_meshopt IN OUT.glb: IN with every primitive as it was (no strips) and its views
// compressed by orvu's --compress meshopt encoder, so that the size of orvu's compressed
// strips can be set beside the same file's triangle lists compressed the same way.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "meshio/error.h"
#include "meshio/file_io.h"
#include "meshio/gltf_reader.h"
#include "meshio/gltf_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gltf_list_meshopt IN OUT.glb\n");
    return 2;
  }
  try {
    const std::string in = argv[1], out = argv[2];
    const std::filesystem::path folder = std::filesystem::path(in).parent_path();
    std::vector<meshio::Mesh> meshes;
    const meshio::GltfFile file = meshio::ReadGltf(
        meshio::ReadWholeFile(in), in, std::filesystem::path(in).extension() == ".glb",
        meshio::FolderResources(folder.string()), meshes);
    // Meshes without strips: the writer keeps each primitive as the file has it.
    std::vector<meshio::Mesh> lists(meshes.size());
    std::vector<const meshio::Mesh*> results;
    for (const meshio::Mesh& m : lists) results.push_back(&m);
    meshio::GltfWriteOptions o;
    o.binary = true;
    o.output = out;
    o.compress = meshio::GltfCompression::kMeshopt;
    std::vector<std::string> notes;
    std::vector<meshio::GltfSideFile> side;
    const std::string bytes = meshio::WriteGltf(file, results, o, notes, side);
    std::ofstream(out, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::printf("%zu\n", bytes.size());
  } catch (const meshio::Error& e) {
    std::fprintf(stderr, "gltf_list_meshopt: %s\n", e.what());
    return 1;
  }
  return 0;
}
