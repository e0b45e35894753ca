// The mesh file readers on any bytes: the first byte picks the format (PLY, OBJ, OFF,
// STL), the rest is the file. A reader either refuses the file with meshio::Error or returns
// a mesh whose every index names one of its vertices; anything else is a finding.
#include <string>

#include "fuzz/mesh_checks.h"
#include "meshio/error.h"
#include "meshio/obj_reader.h"
#include "meshio/off_reader.h"
#include "meshio/ply_reader.h"
#include "meshio/stl_reader.h"

using fuzz::CheckMesh;
using fuzz::Finding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = "fuzz";
  try {
    switch (data[0] % 4) {
      case 0:
        CheckMesh(meshio::ReadPly(bytes, file));
        break;
      case 1:
        CheckMesh(meshio::ReadObj(bytes, file));
        break;
      case 2:
        CheckMesh(meshio::ReadOff(bytes, file));
        break;
      default:
        CheckMesh(meshio::ReadStl(bytes, file));
        break;
    }
  } catch (const meshio::Error& e) {
    // A refusal must name the file.
    if (std::string(e.what()).rfind(file + ": ", 0) != 0)
      Finding("an error that does not name the file");
  }
  return 0;
}
