// tinygltf's implementation, built here rather than taken from Debian's shared library so
// that the sanitizer and fuzz builds instrument it too, and with the options of
// meshio/CMakeLists.txt: images are neither decoded nor read from disk (the writer keeps them
// as the file has them), and files are read through the reader's own callbacks.
// Its file writers need <fstream> even when its file system layer is left out.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
