// Writes the golden corpus's meshes to a folder: for each mesh NAME.u32, its triangles' indices
// as 32-bit little-endian words, and one line "NAME VERTEX_COUNT INDEX_COUNT" of corpus.txt.
// Usage: python_corpus_writer FOLDER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/golden_corpus.h"

namespace {

// Takes each index apart by shifts, lowest byte first, so the bytes come out the same whatever the
// machine's own byte order: index 258 gives 2, 1, 0, 0.
std::vector<unsigned char> LittleEndianIndices(const lintavor::meshgen::TMeshData& mesh) {
  std::vector<unsigned char> bytes;
  // Three indices of four bytes for each triangle.
  bytes.reserve(mesh.Triangles.size() * 12);
  for (const lintavor::TTriangle& t : mesh.Triangles) {
    for (int k = 0; k < 3; ++k) {
      const auto index = static_cast<std::uint32_t>(t[k]);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(index >> (8 * b)));
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: python_corpus_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // A failed open only sets the stream's error state, which lasts through the loop and shows at
  // the final flush.
  std::ofstream list(folder + "/corpus.txt");
  for (const lintavor::golden::TCorpusMesh& corpus_mesh : lintavor::golden::Corpus()) {
    const lintavor::meshgen::TMeshData mesh = corpus_mesh.Make();
    const std::vector<unsigned char> bytes = LittleEndianIndices(mesh);
    // Binary mode keeps Windows from writing a byte of value 10 as two.
    std::ofstream out(folder + "/" + corpus_mesh.Name + ".u32", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Counts indices, not bytes: 8 triangles give 24, for a 96-byte .u32.
    list << corpus_mesh.Name << ' ' << mesh.VertexCount << ' ' << mesh.Triangles.size() * 3 << '\n';
    if (!out) {
      std::fprintf(stderr, "python_corpus_writer: cannot write %s\n", corpus_mesh.Name);
      return 1;
    }
  }
  // Pushes out the lines still buffered, so that a late write error changes the exit code.
  if (!list.flush()) {
    std::fprintf(stderr, "python_corpus_writer: cannot write %s/corpus.txt\n", folder.c_str());
    return 1;
  }
  return 0;
}
