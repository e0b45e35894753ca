// PLY out, binary little endian or ASCII. Layout:
//   element vertex N    double x y z, and double nx ny nz when the mesh has normals
//   element face M      list uchar int vertex_indices, the triangles in order
//   element tristrips 1 list int int vertex_indices: every strip's indices, -1 between strips
//                       list int float strip_color: four floats (r g b a) per strip, in order
// Strips without indices are left out, and so is the tristrips element when none is left.
// ReadPly reads all of it back.
#pragma once

#include <string>

#include "meshio/mesh.h"

namespace meshio {

// The bytes of the PLY file. Throws Error when a count does not fit the format.
std::string WritePly(const Mesh& mesh, bool ascii);

}  // namespace meshio
