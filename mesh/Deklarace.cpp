#include "mesh/Deklarace.h"

#include <algorithm>
#include <cstring>

namespace lintavor {

TTriStrips* CreateTriStrips() {
  auto* mesh = static_cast<TTriStrips*>(SharedAlloc(sizeof(TTriStrips)));
  std::memset(static_cast<void*>(mesh), 0, sizeof(TTriStrips));
  return mesh;
}

void ReleaseTriStrips(TTriStrips* mesh) {
  if (mesh == nullptr) return;
  Drop(mesh->AuxA);
  Drop(mesh->AuxB);
  Drop(mesh->AuxC);
  Drop(mesh->Vertices);
  Drop(mesh->Normals);
  Drop(mesh->Triangles);
  // A run that failed while sizing Strips can leave StripCount above the array's length.
  TStrip* strips = mesh->Strips;
  const std::int32_t counted = std::min(mesh->StripCount.get(), Length(strips));
  for (std::int32_t i = 0; i < counted; ++i) Drop(strips[i].Vertices);
  Drop(mesh->Strips);
  SharedRelease(mesh);
}

}  // namespace lintavor
