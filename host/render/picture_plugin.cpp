#include "host/render/picture_plugin.h"

#include <string>

#include "host/error.h"
#include "host/platform_library.h"

namespace orvu {

Image DrawPicture(const Mesh& mesh, int width, int height) {
  const std::string path = ExecutableFolder() + "/liborvu_render.so";
  std::string error;
  // Kept loaded to the end of the process: OSMesa's threads and caches outlive the call.
  void* library = OpenLibrary(path, error);
  if (library == nullptr) throw Error("cannot load the picture's library " + path + ": " + error);
  auto* render = reinterpret_cast<RenderStripsEntry*>(FindSymbol(library, kRenderStripsEntry));
  if (render == nullptr) throw Error(path + " has no " + kRenderStripsEntry);
  Image image;
  if (!render(&mesh, width, height, &image, &error)) throw Error(error);
  return image;
}

}  // namespace orvu
