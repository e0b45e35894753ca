// Writes the meshes of every file orvu reads among the paths given (files, and folders
// searched through their subfolders) one after another into one triangle file
// (bench/triangle_file.h), their vertices renumbered, so that module_time and
// stripify_phases run on real meshes on Linux and under Wine alike.
//
//   mesh_buffer OUTPUT PATH...
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/triangle_file.h"
#include "host/mesh_files.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mesh_buffer OUTPUT PATH...\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(argv[i]);
    }
  }
  std::sort(files.begin(), files.end());
  lintavor::meshgen::TMeshData buffer;
  int meshes = 0;
  for (const auto& path : files) {
    const std::string ext = path.extension().string();
    const auto format = ext.size() < 2 ? std::nullopt : orvu::FormatNamed(ext.substr(1));
    if (!format) continue;
    try {
      for (const orvu::Mesh& mesh : orvu::ReadMeshInput(path.string(), *format).meshes) {
        if (mesh.triangles.empty()) continue;
        for (const auto& t : mesh.triangles) {
          lintavor::TTriangle renumbered{};
          for (int k = 0; k < 3; ++k) renumbered[k] = buffer.VertexCount + t[k];
          buffer.Triangles.push_back(renumbered);
        }
        buffer.VertexCount += static_cast<std::int32_t>(mesh.vertices.size());
        ++meshes;
      }
    } catch (const std::exception&) {
      // A file orvu refuses is no mesh of the buffer.
    }
  }
  try {
    lintavor::bench::WriteTriangleFile(argv[1], buffer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mesh_buffer: %s\n", e.what());
    return 1;
  }
  std::printf("%s: %d meshes, %zu triangles, %d vertices\n", argv[1], meshes,
              buffer.Triangles.size(), buffer.VertexCount);
  return 0;
}
