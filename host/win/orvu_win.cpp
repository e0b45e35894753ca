// orvu.exe: the smallest host of a Windows module library. It loads the library (by default
// lintavor.dll beside it), asks Get_Modules what it offers, runs the first module on a
// generated grid mesh with the module's default settings, checks that the strips it gets
// back cover every triangle, and releases everything, its own records and those the module
// leaves to the host. Exit code 0 when all of this worked.
//
// Usage: orvu [library] [quads per side]
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include "host/descriptor_release.h"
#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "module/Orvu_Include.h"

namespace {

using namespace lintavor;

struct TModuleExports {
  MainModuleFn Main = nullptr;
  FreeDataFn FreeData = nullptr;
};

template <class Fn>
Fn Export(HMODULE library, const std::string& name) {
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name.c_str())));
  if (fn == nullptr) std::fprintf(stderr, "orvu: no export %s\n", name.c_str());
  return fn;
}

// side x side quads in the plane z = 0, two triangles each, with upward normals.
TTriStrips* NewGrid(std::int32_t side) {
  TTriStrips* mesh = CreateTriStrips();
  const std::int32_t row = side + 1;
  mesh->VertexCount = row * row;
  mesh->TriangleCount = 2 * side * side;
  mesh->HasNormals = 1;
  SetLength(mesh->Vertices, mesh->VertexCount);
  SetLength(mesh->Normals, mesh->VertexCount);
  SetLength(mesh->Triangles, mesh->TriangleCount);
  for (std::int32_t v = 0; v < mesh->VertexCount; ++v) {
    mesh->Vertices.get()[v] = {static_cast<double>(v % row), static_cast<double>(v / row), 0.0};
    mesh->Normals.get()[v] = {0.0, 0.0, 1.0};
  }
  TTriangle* t = mesh->Triangles;
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      const std::int32_t a = y * row + x;
      *t++ = {{a, a + 1, a + row + 1}};
      *t++ = {{a, a + row + 1, a + row}};
    }
  }
  return mesh;
}

using TCorners = std::array<std::int32_t, 3>;

TCorners Sorted(std::int32_t a, std::int32_t b, std::int32_t c) {
  TCorners corners{a, b, c};
  std::sort(corners.begin(), corners.end());
  return corners;
}

// True when the strips, read three vertices at a time, give exactly the mesh's triangles.
bool StripsCoverTriangles(const TTriStrips& mesh, std::int32_t* strip_vertices) {
  std::set<TCorners> from_strips;
  *strip_vertices = 0;
  const TStrip* strips = mesh.Strips;
  for (std::int32_t i = 0; i < mesh.StripCount; ++i) {
    const std::int32_t* v = strips[i].Vertices;
    const std::int32_t count = strips[i].Count;
    *strip_vertices += count;
    for (std::int32_t k = 2; k < count; ++k) {
      if (v[k - 2] != v[k - 1] && v[k - 1] != v[k] && v[k - 2] != v[k]) {
        from_strips.insert(Sorted(v[k - 2], v[k - 1], v[k]));
      }
    }
  }
  std::set<TCorners> triangles;
  const TTriangle* t = mesh.Triangles;
  for (std::int32_t i = 0; i < mesh.TriangleCount; ++i)
    triangles.insert(Sorted(t[i][0], t[i][1], t[i][2]));
  return from_strips == triangles;
}

// Runs the module once on a new grid; true when the result is a full cover of strips.
bool RunOnGrid(const TModuleExports& module, std::int32_t side) {
  TTriStrips* mesh = NewGrid(side);
  auto* item = static_cast<TDataItem*>(SharedAlloc(sizeof(TDataItem)));
  auto* input = static_cast<TDataList*>(SharedAlloc(sizeof(TDataList)));
  *item = TDataItem{};
  item->DataType = kTriStripsDataType;
  item->Data = mesh;
  *input = TDataList{};
  input->Count = 1;
  input->Items = item;

  TDataList* output = module.Main(nullptr, input, nullptr);
  bool ok = output != nullptr && output->Count == 1 &&
            output->Items.get()->DataType == kTriStripsDataType;
  if (ok) {
    const auto& result = *static_cast<const TTriStrips*>(output->Items.get()->Data.get());
    std::int32_t strip_vertices = 0;
    ok = StripsCoverTriangles(result, &strip_vertices);
    std::printf("orvu: %d triangles in %d strips of %d vertices%s\n", result.TriangleCount.get(),
                result.StripCount.get(), strip_vertices, ok ? "" : ", not covering the mesh");
  } else {
    std::fprintf(stderr, "orvu: the module returned no mesh\n");
  }
  // The output list and its item are the host's; the mesh is the module's to release.
  if (output != nullptr) {
    SharedRelease(output->Items.get());
    SharedRelease(output);
  }
  module.FreeData(nullptr);
  SharedRelease(item);
  SharedRelease(input);
  ReleaseTriStrips(mesh);
  return ok;
}

int Run(const char* path, std::int32_t side) {
  HMODULE library = LoadLibraryA(path);
  if (library == nullptr) {
    std::fprintf(stderr, "orvu: cannot load %s (error %lu)\n", path, GetLastError());
    return 1;
  }
  const auto get_modules = Export<GetModulesFn>(library, "Get_Modules");
  const auto free_descr = Export<FreeDllDescrFn>(library, "Free_DLL_Descr");
  TDLLDescr* list = get_modules != nullptr && free_descr != nullptr ? get_modules() : nullptr;
  bool ok = list != nullptr && list->Count >= 1;
  if (ok) {
    const TModuleDescr& first = list->Modules.get()[0];
    const std::string prefix = first.Prefix.get();
    std::printf("orvu: %s offers module %s\n", path, first.Name.get());
    const TModuleExports module{Export<MainModuleFn>(library, prefix + kMainModuleEnding),
                                Export<FreeDataFn>(library, prefix + kFreeDataEnding)};
    ok = module.Main != nullptr && module.FreeData != nullptr && RunOnGrid(module, side);
  } else {
    std::fprintf(stderr, "orvu: %s describes no module\n", path);
  }
  if (list != nullptr) orvu::ReleaseDescriptorList(list, free_descr);
  FreeLibrary(library);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "lintavor.dll";
  const long side = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 32;
  if (side < 1 || side > 2000) {
    std::fprintf(stderr, "orvu: quads per side must be 1 to 2000\n");
    return 2;
  }
  try {
    return Run(path, static_cast<std::int32_t>(side));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvu: %s\n", e.what());
    return 1;
  }
}
