#include "host/batch_plan.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include "host/error.h"
#include "host/mesh_format.h"

namespace orvu {
namespace fs = std::filesystem;
namespace {

struct Found {
  fs::path path;
  fs::path relative;    // below out_dir, before the extension changes
  std::string refused;  // why the entry cannot be read, when it cannot
};

// The same file, whatever path names it: device and inode, or the lexical absolute path
// for one that does not exist yet.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
  bool operator<(const Identity& o) const {
    return std::tie(device, inode, path) < std::tie(o.device, o.inode, o.path);
  }
};

Identity IdentityOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) return {st.st_dev, st.st_ino, ""};
  // Normalising makes "out/x/../a" and "out/a" equal even though neither exists yet, which is the
  // usual case for outputs.
  return {0, 0, fs::absolute(p).lexically_normal().string()};
}

bool IsMeshFile(const fs::path& p) {
  return FormatNamed(Extension(p.filename().string())).has_value();
}

// A folder input's walk: each folder, reached by its path or through a link, is taken
// once, which also ends link loops; out_dir is never taken.
struct Walk {
  bool recursive = false;
  std::set<Identity> folders;  // out_dir and the folders taken
  std::vector<Found> found;
};

// Why an entry named like a mesh file cannot be read, or empty when it can.
std::string Unreadable(const fs::path& path, int stat_errno, const struct stat& st) {
  if (stat_errno == ELOOP) return "a link loop";
  if (stat_errno == ENOENT) {
    std::error_code ec;
    return "a link to nothing (" + fs::read_symlink(path, ec).string() + ")";
  }
  if (stat_errno != 0) return std::string("cannot be read: ") + std::strerror(stat_errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a mesh file (-r takes the files in it)";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0)
    return std::string("cannot be read: ") + std::strerror(errno);
  return "";
}

void GatherFolder(const fs::path& dir, const fs::path& relative, Walk& walk) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  if (ec) {
    walk.found.push_back({dir, relative, "cannot list the folder: " + ec.message()});
    return;
  }
  // Folders themselves before the links to them, so that a folder reached both ways is
  // named by its own path whatever order the listing has.
  std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return std::pair(fs::is_symlink(a, ec), a) < std::pair(fs::is_symlink(b, ec), b);
  });
  for (const fs::path& path : entries) {
    const fs::path below = relative / path.filename();
    struct stat st {};
    const int stat_errno = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    if (walk.recursive && stat_errno == 0 && S_ISDIR(st.st_mode)) {
      if (walk.folders.insert({st.st_dev, st.st_ino, ""}).second) GatherFolder(path, below, walk);
      continue;
    }
    if (!IsMeshFile(path)) continue;
    walk.found.push_back({path, below, Unreadable(path, stat_errno, st)});
  }
}

// The entries of a folder input, in order of their paths below it.
void Gather(const fs::path& dir, bool recursive, const Identity& out_dir,
            std::vector<Found>& found) {
  Walk walk;
  walk.recursive = recursive;
  walk.folders = {out_dir, IdentityOf(dir)};
  GatherFolder(dir, "", walk);
  std::sort(walk.found.begin(), walk.found.end(),
            [](const Found& a, const Found& b) { return a.relative < b.relative; });
  found.insert(found.end(), walk.found.begin(), walk.found.end());
}

}  // namespace

std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs, const std::string& out_dir,
                                 MeshFormat to, bool recursive) {
  const Identity out_identity = IdentityOf(out_dir);
  std::vector<Found> found;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    if (!fs::exists(status)) {
      const bool link = fs::is_symlink(fs::symlink_status(input, ec));
      found.push_back({input, fs::path(input).filename(),
                       link ? "a link to nothing" : "no such file or folder"});
    } else if (fs::is_directory(status)) {
      Gather(input, recursive, out_identity, found);
    } else {
      found.push_back({input, fs::path(input).filename(), ""});
    }
  }
  // A file named twice (itself and through its folder) runs once.
  std::set<Identity> input_files;
  found.erase(std::remove_if(found.begin(), found.end(),
                             [&](const Found& f) {
                               return f.refused.empty() &&
                                      !input_files.insert(IdentityOf(f.path)).second;
                             }),
              found.end());

  std::vector<BatchItem> items;
  std::map<Identity, std::string> claimed;  // output -> the input that writes it
  for (const Found& f : found) {
    BatchItem item;
    item.input = f.path.string();
    item.relative = f.relative.string();
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(f.path, ec);
    item.bytes = ec ? 0 : size;
    fs::path output = fs::path(out_dir) / f.relative;
    output.replace_extension(FormatName(to));
    const Identity target = IdentityOf(output);
    if (!f.refused.empty()) {
      item.refused = f.refused;
    } else if (!IsMeshFile(f.path)) {
      item.refused = "cannot tell the format of " + item.input + " by its extension";
    } else if (input_files.count(target) > 0) {
      item.refused = "its output " + output.string() + " would replace an input";
    } else if (const auto other = claimed.find(target); other != claimed.end()) {
      item.refused = "its output " + output.string() + " is already the output of " + other->second;
    } else {
      claimed.emplace(target, item.input);
      item.output = output.string();
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace orvu
