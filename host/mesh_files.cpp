#include "host/mesh_files.h"

#include <strings.h>

#include "host/error.h"
#include "host/io/file_io.h"
#include "host/io/obj_reader.h"
#include "host/io/obj_writer.h"
#include "host/io/off_reader.h"
#include "host/io/ply_reader.h"
#include "host/io/ply_writer.h"
#include "host/io/stl_reader.h"

namespace orvu {
namespace {

constexpr MeshFormat kFormats[] = {MeshFormat::kPly, MeshFormat::kObj, MeshFormat::kOff, MeshFormat::kStl};

}  // namespace

std::optional<MeshFormat> FormatNamed(const std::string& word) {
  for (const MeshFormat f : kFormats) {
    if (strcasecmp(word.c_str(), FormatName(f)) == 0) return f;
  }
  return std::nullopt;
}

const char* FormatName(MeshFormat f) {
  switch (f) {
    case MeshFormat::kPly: return "ply";
    case MeshFormat::kObj: return "obj";
    case MeshFormat::kOff: return "off";
    case MeshFormat::kStl: return "stl";
  }
  return "";
}

Mesh ReadMeshFile(const std::string& path, MeshFormat format) {
  const FileBytes file(path);
  const std::string_view bytes = file.view();
  const std::string name = path == "-" ? "standard input" : path;
  switch (format) {
    case MeshFormat::kPly: return ReadPly(bytes, name);
    case MeshFormat::kObj: return ReadObj(bytes, name);
    case MeshFormat::kOff: return ReadOff(bytes, name);
    case MeshFormat::kStl: return ReadStl(bytes, name);
  }
  return {};
}

bool CanWrite(MeshFormat f) { return f == MeshFormat::kPly || f == MeshFormat::kObj; }

std::string FormatNames(const std::string& separator, bool writable) {
  std::string names;
  for (const MeshFormat f : kFormats) {
    if (!writable || CanWrite(f)) names += (names.empty() ? "" : separator) + FormatName(f);
  }
  return names;
}

std::string EncodeMesh(const Mesh& mesh, MeshFormat format, bool ascii_ply) {
  if (format == MeshFormat::kPly) return WritePly(mesh, ascii_ply);
  if (format == MeshFormat::kObj) return WriteObj(mesh);
  throw Error(std::string("orvu writes PLY and OBJ, not ") + FormatName(format));
}

}  // namespace orvu
