#include "host/batch_plan.h"

#include <sys/stat.h>

#include <algorithm>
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
  fs::path relative;  // below out_dir, before the extension changes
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
  return {0, 0, fs::absolute(p).lexically_normal().string()};
}

bool Same(const Identity& a, const Identity& b) { return !(a < b) && !(b < a); }

bool IsMeshFile(const fs::path& p) {
  return FormatNamed(Extension(p.filename().string())).has_value();
}

// The mesh files of a folder input, in name order.
void Gather(const fs::path& dir, bool recursive, const Identity& out_dir,
            std::vector<Found>& found) {
  std::vector<Found> here;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& e, const fs::path& relative) {
    std::error_code kind;
    if (e.is_regular_file(kind) && IsMeshFile(e.path())) here.push_back({e.path(), relative});
  };
  if (recursive) {
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec),
        end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind) && Same(IdentityOf(it->path()), out_dir)) {
        it.disable_recursion_pending();
        continue;
      }
      add(*it, it->path().lexically_relative(dir));
    }
  } else {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      add(*it, it->path().filename());
    }
  }
  if (ec) throw Error(dir.string() + ": cannot list the folder: " + ec.message());
  std::sort(here.begin(), here.end(),
            [](const Found& a, const Found& b) { return a.relative < b.relative; });
  found.insert(found.end(), here.begin(), here.end());
}

}  // namespace

std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs, const std::string& out_dir,
                                 MeshFormat to, bool recursive) {
  const Identity out_identity = IdentityOf(out_dir);
  std::vector<Found> found;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    if (ec || !fs::exists(status)) throw Error(input + ": no such file or folder");
    if (fs::is_directory(status)) {
      Gather(input, recursive, out_identity, found);
    } else {
      found.push_back({input, fs::path(input).filename()});
    }
  }
  // A file named twice (itself and through its folder) runs once.
  std::set<Identity> input_files;
  found.erase(std::remove_if(
                  found.begin(), found.end(),
                  [&](const Found& f) { return !input_files.insert(IdentityOf(f.path)).second; }),
              found.end());

  std::vector<BatchItem> items;
  std::map<Identity, std::string> claimed;  // output -> the input that writes it
  for (const Found& f : found) {
    BatchItem item;
    item.input = f.path.string();
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(f.path, ec);
    item.bytes = ec ? 0 : size;
    fs::path output = fs::path(out_dir) / f.relative;
    output.replace_extension(FormatName(to));
    const Identity target = IdentityOf(output);
    if (!IsMeshFile(f.path)) {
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
