// The picture's code lives in a plugin beside orvu (liborvu_render.so), loaded only when a
// picture is drawn: OSMesa, and the LLVM it loads with it, then cost nothing to the runs
// without --png, which start like a plain program.
#pragma once

#include <string>

#include "host/mesh.h"
#include "host/render/image.h"

namespace orvu {

// The plugin's one export, as orvu calls it: RenderStrips (strip_renderer.h) with its
// failure in error instead of an exception, which must not cross the library's boundary.
extern "C" using RenderStripsEntry =
    bool(const Mesh* mesh, int width, int height, Image* out, std::string* error) noexcept;
inline constexpr const char* kRenderStripsEntry = "orvu_render_strips";

// Loads the plugin beside orvu and renders width x height pixels of mesh. Throws Error when
// the plugin cannot be loaded or the picture cannot be drawn.
Image DrawPicture(const Mesh& mesh, int width, int height);

}  // namespace orvu
