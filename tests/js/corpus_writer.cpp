// Writes the golden corpus for the JavaScript package's tests: each mesh's triangle list and,
// for every method, FNV-1a hashes of what the native C library makes of it (the strips with
// their colours from seed 1, the joined buffer and the restart buffer), and for a few cache
// sizes the hashes of the cache strips in both forms, so that the WebAssembly build can be
// held to the same results bit for bit.
//
//   js_corpus_writer OUTDIR      writes OUTDIR/corpus.json and OUTDIR/<mesh>.u32
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/methods.h"
#include "tests/api/api_calls.h"
#include "tests/engine/golden_corpus.h"

namespace {

using namespace lintavor;

// FNV-1a (32-bit) over the little-endian bytes of 32-bit words: what the JavaScript test
// computes over the same words.
class TWordHash {
 public:
  void Add(std::uint32_t word) {
    for (int b = 0; b < 4; ++b) hash_ = (hash_ ^ ((word >> (8 * b)) & 0xFFu)) * 16777619u;
  }
  void Add(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
  }
  std::uint32_t Value() const { return hash_; }

 private:
  std::uint32_t hash_ = 2166136261u;
};

// The strips laid out as the C call gives them: the vertices, the offsets, the colours.
std::uint32_t HashStrips(const testing::TStrips& strips) {
  TWordHash hash;
  std::uint32_t at = 0;
  for (const auto& strip : strips.Strips) {
    for (unsigned int v : strip) hash.Add(v);
  }
  hash.Add(at);
  for (const auto& strip : strips.Strips) {
    at += static_cast<std::uint32_t>(strip.size());
    hash.Add(at);
  }
  for (float c : strips.Colors) hash.Add(c);
  return hash.Value();
}

std::uint32_t HashBuffer(const testing::TBuffer& buffer) {
  TWordHash hash;
  for (unsigned int v : buffer.Indices) hash.Add(v);
  return hash.Value();
}

// The cache strips' two forms, hashed, for a cache of cache_size entries; false on a failure.
bool CacheRun(const std::vector<unsigned int>& indices, std::size_t vertex_count,
              unsigned cache_size, std::string& json) {
  std::vector<unsigned int> out(lintavor_stripify_bound(indices.size()));
  std::size_t restart = 0, joined = 0;
  if (lintavor_stripify_cache(out.data(), &restart, indices.data(), indices.size(), vertex_count,
                              cache_size, ~0u) != LINTAVOR_OK)
    return false;
  const testing::TBuffer restart_buffer{
      LINTAVOR_OK, {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(restart)}};
  if (lintavor_stripify_cache_joined(out.data(), &joined, indices.data(), indices.size(),
                                     vertex_count, cache_size) != LINTAVOR_OK)
    return false;
  const testing::TBuffer joined_buffer{
      LINTAVOR_OK, {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(joined)}};
  json += "{\"cacheSize\": " + std::to_string(cache_size) +
          ", \"joinedHash\": " + std::to_string(HashBuffer(joined_buffer)) +
          ", \"restartHash\": " + std::to_string(HashBuffer(restart_buffer)) + "}";
  return true;
}

bool WriteIndices(const std::string& path, const std::vector<unsigned int>& indices) {
  std::ofstream out(path, std::ios::binary);
  for (unsigned int i : indices) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
        static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: js_corpus_writer OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::string json = "[\n";
  for (const golden::TCorpusMesh& corpus_mesh : golden::Corpus()) {
    const meshgen::TMeshData mesh = corpus_mesh.Make();
    const std::vector<unsigned int> indices = testing::Indices(mesh);
    const std::string file = std::string(corpus_mesh.Name) + ".u32";
    if (!WriteIndices(dir + "/" + file, indices)) {
      std::fprintf(stderr, "js_corpus_writer: cannot write %s/%s\n", dir.c_str(), file.c_str());
      return 1;
    }
    if (json.size() > 2) json += ",\n";
    json += "{\"mesh\": \"" + std::string(corpus_mesh.Name) + "\", \"file\": \"" + file +
            "\", \"vertexCount\": " + std::to_string(mesh.VertexCount) + ", \"runs\": [";
    for (std::int32_t method = 0; method < kMethodCount; ++method) {
      const testing::TStrips strips = testing::Strips(indices, mesh.VertexCount, method, 1);
      const testing::TBuffer joined = testing::Joined(indices, mesh.VertexCount, method);
      const testing::TBuffer restart = testing::Restart(indices, mesh.VertexCount, method);
      if (strips.Result != LINTAVOR_OK || joined.Result != LINTAVOR_OK ||
          restart.Result != LINTAVOR_OK) {
        std::fprintf(stderr, "js_corpus_writer: %s %s failed\n", corpus_mesh.Name,
                     kMethodNames[method]);
        return 1;
      }
      json += std::string(method == 0 ? "" : ", ") + "{\"method\": \"" + kMethodNames[method] +
              "\", \"strips\": " + std::to_string(strips.Strips.size()) +
              ", \"stripsHash\": " + std::to_string(HashStrips(strips)) +
              ", \"joinedHash\": " + std::to_string(HashBuffer(joined)) +
              ", \"restartHash\": " + std::to_string(HashBuffer(restart)) + "}";
    }
    json += "], \"cache\": [";
    for (const unsigned cache_size : {3u, 16u, 32u}) {
      if (cache_size != 3u) json += ", ";
      if (!CacheRun(indices, mesh.VertexCount, cache_size, json)) {
        std::fprintf(stderr, "js_corpus_writer: %s cache %u failed\n", corpus_mesh.Name,
                     cache_size);
        return 1;
      }
    }
    json += "]}";
  }
  json += "\n]\n";
  std::ofstream out(dir + "/corpus.json");
  out << json;
  if (!out) {
    std::fprintf(stderr, "js_corpus_writer: cannot write %s/corpus.json\n", dir.c_str());
    return 1;
  }
  return 0;
}
