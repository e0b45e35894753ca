// The golden corpus: a fixed set of generated meshes, each stripified by the five methods
// from a fixed seed, and a 64-bit FNV-1a hash of everything a run leaves in the mesh's
// strips. golden_strips.txt holds one line per mesh and method, written by
// engine_golden_writer; golden_test.cpp recomputes every line and compares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mesh/Deklarace.h"
#include "tests/support/meshgen.h"

namespace lintavor::golden {

// One line of the golden file: "<mesh> <method> <StripCount> <hash in hex>".
struct TGoldenLine {
  std::string Mesh;
  std::string Method;
  std::int32_t StripCount = 0;
  std::uint64_t Hash = 0;
  bool operator==(const TGoldenLine&) const = default;
};

// One mesh of the corpus: its name in the golden file and how it is made.
struct TCorpusMesh {
  const char* Name;
  std::function<meshgen::TMeshData()> Make;
};

// The corpus, in file order.
const std::vector<TCorpusMesh>& Corpus();

// FNV-1a over StripCount, the length of Strips, and for every entry of Strips (the
// uncounted tail included) its Count, the length of its Vertices, its first Count vertex
// indices and the bits of its four colour components.
std::uint64_t HashStrips(const TTriStrips& mesh);

// Runs every method on every mesh of the corpus, seeded with SeedRandom(1), in file order.
std::vector<TGoldenLine> ComputeGoldenLines();

std::string FormatLine(const TGoldenLine& line);

// The lines of a golden file's text; empty lines are skipped. Throws std::runtime_error on
// a line that does not parse.
std::vector<TGoldenLine> ParseGoldenLines(const std::string& text);

}  // namespace lintavor::golden
