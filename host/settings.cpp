/*
 * Packs a force flag and a method number into a 5-byte record, and keeps one record per module in
 * a file under the user's configuration folder. Loading and storing both take their path from
 * SetupFilePath, so they meet at the same file while the environment stays the same. A load gives
 * no record when the file does not exist and throws when its size is wrong.
 */
#include "host/settings.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/methods.h"
#include "host/error.h"
#include "host/staged_files.h"
#include "meshio/file_io.h"

namespace orvu {

using lintavor::kMethodCount;
using lintavor::kMethodNames;

namespace {

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over like an unset one, and HOME decides.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/orvu";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') throw Error("neither XDG_CONFIG_HOME nor HOME is set");
  return std::string(home) + "/.config/orvu";
}

// A module's name as a file name: anything but letters, digits, '-' and '_' becomes '_'.
std::string FileName(const std::string& module_name) {
  std::string name = module_name;
  for (char& c : name) {
    // Without the cast, bytes above 127 could reach isalnum as negative values, which is
    // undefined.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_') c = '_';
  }
  return name + ".setup";
}

void MakeFolders(const std::string& folder) {
  // Starts at 1 to skip the root slash: /home/u/.config makes /home, then /home/u, and the mkdir
  // after the loop makes the last folder. EEXIST passes, so existing parents do no harm.
  for (std::size_t at = folder.find('/', 1); at != std::string::npos;
       at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      throw Error(part + ": cannot create the folder: " + std::strerror(errno));
    }
  }
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw Error(folder + ": cannot create the folder: " + std::strerror(errno));
  }
}

}  // namespace

std::string MethodName(std::int32_t method) {
  if (method >= 0 && method < kMethodCount) return kMethodNames[method];
  return "method " + std::to_string(method);
}

std::int32_t MethodIndex(const std::string& name) {
  for (int i = 0; i < kMethodCount; ++i) {
    if (strcasecmp(name.c_str(), kMethodNames[i]) == 0) return i;
  }
  return -1;
}

SetupRecord MakeRecord(bool force, std::int32_t method) {
  SetupRecord r{};
  r[0] = force ? 1 : 0;
  // Unsigned shifts fix the byte order on every host: method 258 is stored as 2, 1, 0, 0.
  const auto m = static_cast<std::uint32_t>(method);
  for (int i = 0; i < 4; ++i)
    r[static_cast<std::size_t>(1 + i)] = static_cast<std::uint8_t>(m >> (8 * i));
  return r;
}

bool RecordForce(const SetupRecord& r) { return r[0] != 0; }

std::int32_t RecordMethod(const SetupRecord& r) {
  std::uint32_t m = 0;
  for (int i = 0; i < 4; ++i) m |= std::uint32_t{r[static_cast<std::size_t>(1 + i)]} << (8 * i);
  return static_cast<std::int32_t>(m);
}

std::string SetupFilePath(const std::string& module_name) {
  return ConfigFolder() + "/" + FileName(module_name);
}

std::optional<SetupRecord> LoadKeptSetup(const std::string& module_name) {
  const std::string path = SetupFilePath(module_name);
  struct stat info;
  // Other stat failures go on to the read, so that they don't pass for an absent record.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return std::nullopt;
  const std::string bytes = meshio::ReadWholeFile(path);
  if (bytes.size() != SetupRecord{}.size()) {
    throw Error(path + ": a kept setup block holds 5 bytes, this file " +
                std::to_string(bytes.size()) + " (run \"orvu setup\" to make a new one)");
  }
  SetupRecord r;
  std::memcpy(r.data(), bytes.data(), r.size());
  return r;
}

void StoreKeptSetup(const std::string& module_name, const SetupRecord& record) {
  const std::string path = SetupFilePath(module_name);
  // The folder comes first, because the temporary file is made beside the path.
  MakeFolders(path.substr(0, path.find_last_of('/')));
  WriteFileAtomically(path, std::string(record.begin(), record.end()));
}

}  // namespace orvu
