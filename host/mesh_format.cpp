/*
 * Answers questions about formats from two tables that run in parallel. FormatName uses the enum's
 * value as an index, so a new MeshFormat needs an entry in both tables, at its place in the enum.
 * FormatNamed and FormatNames walk kFormats, whose order is thus the order in which users see the
 * names.
 */
#include "host/mesh_format.h"

#include <strings.h>

#include <cctype>
#include <iterator>
#include <vector>

namespace orvu {
namespace {

constexpr MeshFormat kFormats[] = {MeshFormat::kPly, MeshFormat::kObj,  MeshFormat::kOff,
                                   MeshFormat::kStl, MeshFormat::kGltf, MeshFormat::kGlb};

// By the order of MeshFormat.
constexpr const char* kFormatNames[] = {"ply", "obj", "off", "stl", "gltf", "glb"};
// Compares the lengths only; entries in the wrong order would still compile.
static_assert(std::size(kFormatNames) == std::size(kFormats));

}  // namespace

std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: v1.2/mesh has no extension, while
  // v1.2/mesh.PLY gives ply.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char beyond ASCII can have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::optional<MeshFormat> FormatNamed(const std::string& word) {
  for (const MeshFormat f : kFormats) {
    if (strcasecmp(word.c_str(), FormatName(f)) == 0) return f;
  }
  return std::nullopt;
}

const char* FormatName(MeshFormat f) { return kFormatNames[static_cast<std::size_t>(f)]; }

bool IsGltf(MeshFormat f) { return f == MeshFormat::kGltf || f == MeshFormat::kGlb; }

bool CanWrite(MeshFormat f) { return f == MeshFormat::kPly || f == MeshFormat::kObj || IsGltf(f); }

std::string FormatNames(bool writable, const std::string& separator, const std::string& last) {
  std::vector<const char*> names;
  for (const MeshFormat f : kFormats) {
    if (!writable || CanWrite(f)) names.push_back(FormatName(f));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Of three names the second follows separator and the third follows last; a single name gets
    // neither.
    if (i > 0) text += i + 1 == names.size() ? last : separator;
    text += names[i];
  }
  return text;
}

}  // namespace orvu
