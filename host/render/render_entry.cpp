// The export of the picture plugin (picture_plugin.h).
#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "host/render/picture_plugin.h"
#include "host/render/strip_renderer.h"

// Renders a mesh's strips for a caller on the other side of a C-named entry point, turning
// exceptions into false and a message in *error, because one that escaped noexcept would end the
// process.
extern "C" __attribute__((visibility("default"))) bool orvu_render_strips(
    const orvu::Mesh* mesh, int width, int height, orvu::Image* out, std::string* error) noexcept {
  static_assert(std::is_same_v<decltype(orvu_render_strips), orvu::RenderStripsEntry>);
  try {
    *out = orvu::RenderStrips(*mesh, width, height);
    return true;
  } catch (const std::bad_alloc&) {
    *error = "out of memory for the picture";
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return false;
}
