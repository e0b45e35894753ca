// A camera that frames a mesh: it looks at the centre of the mesh's bounding box from a
// fixed direction (a little above and to the side), far enough for the bounding sphere to
// fit the picture.
#pragma once

#include "host/mesh.h"

namespace orvu {

struct View {
  TVertex center{0, 0, 0};
  double radius = 1;    // of the sphere around center that holds every vertex
  double distance = 4;  // from the eye to center
  double near_plane = 0.1, far_plane = 10;
  double fov_y_degrees = 30;
  double yaw_degrees = -35, pitch_degrees = 25;
};

View FrameMesh(const Mesh& mesh, double aspect);

}  // namespace orvu
