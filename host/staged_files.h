// Output files that land in place only complete, so that a failed run leaves nothing
// behind: writers fill a buffer, and StagedFiles puts the buffers of one run in place.
#pragma once

#include <deque>
#include <string>

namespace orvu {

// The files of one run, put in place together: each is written whole to a temporary file
// beside its path first, and only once all are complete are they renamed over their paths.
// Until then (and when a signal ends orvu) the temporaries are removed on failure, so that
// a failed run leaves every earlier file as it was and no new one.
class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Writes bytes to a temporary file beside path; "-" keeps them for standard output,
  // written by Commit before the files are renamed. Throws Error naming path.
  void Add(const std::string& path, const std::string& bytes);
  // Writes what goes to standard output, then renames every temporary over its path.
  // Throws Error naming the file that failed.
  void Commit();

 private:
  struct Staged {
    std::string path, temp;
    int slot = -1;  // the temporary's entry in the signal-time cleanup
  };
  std::deque<Staged> files_;  // a deque: each temporary's name stays where the cleanup saw it
  std::string stdout_;
  bool to_stdout_ = false;
};

// The file that writing path replaces: path with its symbolic links followed, a dangling
// one's target included; path itself when it is no link.
std::string LinkTarget(const std::string& path);

// One file through StagedFiles. Throws Error; on failure path is untouched.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace orvu
