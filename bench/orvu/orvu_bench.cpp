// How fast orvu reads a large mesh and how long the module takes to stripify it, and the
// module's share of a whole run (read, module, write). The mesh: a torus knot of
// 2 x 1600 x 1000 = 3.2 million triangles, written once as binary PLY.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/check.h"
#include "host/mesh_files.h"
#include "host/module_run.h"
#include "host/orientation.h"
#include "host/shapes/torus_knot.h"
#include "host/staged_files.h"
#include "meshio/file_io.h"
#include "meshio/obj_writer.h"
#include "meshio/ply_reader.h"
#include "meshio/ply_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& MeshFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "orvu_bench_knot.ply").string();
    orvu::WriteFileAtomically(p, meshio::WritePly(orvu::MakeTorusKnot(1600, 1000), false));
    return p;
  }();
  return path;
}

const orvu::LoadedModule& Module() {
  static const orvu::LoadedModule module = orvu::LoadModule(LINTAVOR_MODULE);
  return module;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// As orvu run reads it: the file mapped, the PLY reader over it.
void BM_ReadPly(benchmark::State& state) {
  const std::string& path = MeshFile();
  for (auto _ : state) benchmark::DoNotOptimize(orvu::ReadMeshFile(path, orvu::MeshFormat::kPly));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadPly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reading for OBJ, text through and through: a smaller knot of 2 x 800 x 500
// triangles as orvu writes it (positions to 17 digits, v//vn corners), 85 MB. The writer
// writes strips, so each triangle goes in as a strip of its own.
void BM_ReadObj(benchmark::State& state) {
  static const std::string path = [] {
    orvu::Mesh knot = orvu::MakeTorusKnot(800, 500);
    for (const orvu::TTriangle& t : knot.triangles)
      knot.strips.push_back({{t.V[0], t.V[1], t.V[2]}});
    const std::string p = (std::filesystem::temp_directory_path() / "orvu_bench_knot.obj").string();
    orvu::WriteFileAtomically(p, meshio::WriteObj(knot));
    return p;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(orvu::ReadMeshFile(path, orvu::MeshFormat::kObj));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadObj)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for a reader of this file: mapped as orvu maps it, its known layout (double
// x y z nx ny nz; uchar 3, int a b c) copied straight into the same arrays, nothing checked.
orvu::Mesh MmapPlainParse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  const std::string_view bytes(static_cast<const char*>(map), size);
  auto count = [&](std::string_view element) {
    const std::size_t at = bytes.find(element);
    return std::stoll(std::string(bytes.substr(at + element.size(), 20)));
  };
  const long long vertices = count("element vertex "), faces = count("element face ");
  const char* p = bytes.data() + bytes.find("end_header\n") + 11;
  orvu::Mesh mesh;
  mesh.vertices.resize(static_cast<std::size_t>(vertices));
  mesh.normals.resize(static_cast<std::size_t>(vertices));
  mesh.triangles.resize(static_cast<std::size_t>(faces));
  for (long long i = 0; i < vertices; ++i, p += 48) {
    std::memcpy(&mesh.vertices[static_cast<std::size_t>(i)], p, 24);
    std::memcpy(&mesh.normals[static_cast<std::size_t>(i)], p + 24, 24);
  }
  for (long long i = 0; i < faces; ++i, p += 13)
    std::memcpy(&mesh.triangles[static_cast<std::size_t>(i)], p + 1, 12);
  ::munmap(map, size);
  return mesh;
}

// orvu's read and the floor above taking turns, so that a busy spell of the machine falls
// on both; plain_share is the floor's time over orvu's (1 is as fast as the floor).
void BM_ReadPlyBesideMmapPlain(benchmark::State& state) {
  const std::string& path = MeshFile();
  double plain = 0, orvu_read = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    benchmark::DoNotOptimize(MmapPlainParse(path));
    plain += Seconds(t);
    t = Clock::now();
    benchmark::DoNotOptimize(orvu::ReadMeshFile(path, orvu::MeshFormat::kPly));
    orvu_read += Seconds(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = 1e3 * plain / n;
  state.counters["orvu_ms"] = 1e3 * orvu_read / n;
  state.counters["plain_share"] = plain / orvu_read;
}
BENCHMARK(BM_ReadPlyBesideMmapPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Stripify(benchmark::State& state) {
  const orvu::Mesh input = meshio::ReadPly(meshio::ReadWholeFile(MeshFile()), MeshFile());
  const auto method = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvu::RunModule(Module(), orvu::MakeRecord(true, method), input));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.triangles.size()));
  state.SetLabel(orvu::MethodName(method));
}
BENCHMARK(BM_Stripify)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// --check (the input's inconsistent edges and the comparison) beside the module's run it
// checks, taking turns; check_share is the check's time over the module's.
void BM_CheckBesideModule(benchmark::State& state) {
  const orvu::Mesh input = orvu::ReadMeshFile(MeshFile(), orvu::MeshFormat::kPly);
  double module = 0, check = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    const orvu::Mesh result = orvu::RunModule(Module(), std::nullopt, input);
    module += Seconds(t);
    t = Clock::now();
    const orvu::CheckResult r = orvu::CheckStrips(input, result, orvu::InconsistentEdges(input));
    check += Seconds(t);
    if (!r.ok) state.SkipWithError(r.mismatch.c_str());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["module_ms"] = 1e3 * module / n;
  state.counters["check_ms"] = 1e3 * check / n;
  state.counters["check_share"] = check / module;
}
BENCHMARK(BM_CheckBesideModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A whole run as `orvu run knot.ply -o out.ply` makes it; module_share is the module's part.
void BM_WholeRun(benchmark::State& state) {
  const std::string out = MeshFile() + ".out.ply";
  double read = 0, module = 0, write = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    const orvu::Mesh input = meshio::ReadPly(meshio::ReadWholeFile(MeshFile()), MeshFile());
    read += Seconds(t);
    t = Clock::now();
    const orvu::Mesh result = orvu::RunModule(Module(), std::nullopt, input);
    module += Seconds(t);
    t = Clock::now();
    orvu::WriteFileAtomically(out, meshio::WritePly(result, false));
    write += Seconds(t);
  }
  std::filesystem::remove(out);
  const double n = static_cast<double>(state.iterations());
  state.counters["read_s"] = read / n;
  state.counters["module_s"] = module / n;
  state.counters["write_s"] = write / n;
  state.counters["module_share"] = module / (read + module + write);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
