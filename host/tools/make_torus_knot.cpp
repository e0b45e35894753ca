// Writes the bumpy torus knot as a binary PLY: the bundled mesh data/torus_knot.ply is
//   orvu_make_torus_knot data/torus_knot.ply 250 40
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host/shapes/torus_knot.h"
#include "host/staged_files.h"
#include "meshio/ply_writer.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) < 3 || std::atoi(argv[3]) < 3) {
    std::fprintf(stderr,
                 "usage: orvu_make_torus_knot OUTPUT.ply SEGMENTS SIDES (each at least 3)\n");
    return 2;
  }
  try {
    orvu::WriteFileAtomically(
        argv[1],
        meshio::WritePly(orvu::MakeTorusKnot(std::atoi(argv[2]), std::atoi(argv[3])), false));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvu_make_torus_knot: %s\n", e.what());
    return 1;
  }
  return 0;
}
