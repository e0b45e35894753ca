/*
 * Wraps the system's dynamic loader and the lookup of the executable's own folder.
 */
#include "host/platform_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace orvu {

void* OpenLibrary(const std::string& path, std::string& error) {
  // A name without a slash would make dlopen search the system's folders, not the one meant.
  const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of a
  // run.
  void* library = ::dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = ::dlerror();
    error = reason != nullptr ? reason : "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return ::dlsym(library, name); }

void CloseLibrary(void* library) { ::dlclose(library); }

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink adds no terminator, so the length it returns bounds the string: /opt/bin/orvu gives
  // /opt/bin, and /orvu gives /.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.find_last_of('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace orvu
