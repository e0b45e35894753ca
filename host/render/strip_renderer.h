// A picture of a stripified mesh: every strip drawn as one GL_TRIANGLE_STRIP in its own
// colour, lit by the mesh's normals (computed when it has none), through fixed-function
// OpenGL in an off-screen OSMesa context. No display is needed.
#pragma once

#include "host/mesh.h"
#include "host/render/image.h"

namespace orvu {

// Renders width x height pixels (supersampled, then filtered down). Throws Error when no
// OSMesa context can be made.
Image RenderStrips(const Mesh& mesh, int width, int height);

}  // namespace orvu
