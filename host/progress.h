// Progress on standard error for long work, drawn only when standard error is a terminal,
// so that logs and pipes never see it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "meshio/progress_report.h"

namespace orvu {

// A bar for work of a known size in bytes. Small jobs (under a few MiB) draw nothing.
class ProgressBar {
 public:
  ProgressBar(std::string label, std::uint64_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Cheap enough to call often: redraws at most ten times a second.
  void Update(std::uint64_t done);

 private:
  std::string label_;
  std::uint64_t total_;
  bool shown_;
  std::chrono::steady_clock::time_point last_;
};

// The progress that the mesh files' readers report, drawn as a ProgressBar for each stage:
// a bar is made at a stage's first report, with its total, and put away when the stage is
// done, the next one starts or the feed ends.
class ProgressFeed {
 public:
  ProgressFeed() = default;
  ProgressFeed(const ProgressFeed&) = delete;
  ProgressFeed& operator=(const ProgressFeed&) = delete;

  // For the readers; valid while the feed lives. Empty when no bar would be drawn, so
  // that the readers spend nothing on reports then.
  meshio::Progress Callback();

 private:
  void Report(std::string_view stage, std::uint64_t done, std::uint64_t total);

  std::string stage_;
  std::optional<ProgressBar> bar_;
};

// "label 1.2 s" refreshed on its own thread while a call of unknown length runs.
class ElapsedLine {
 public:
  explicit ElapsedLine(std::string label);
  ~ElapsedLine();
  ElapsedLine(const ElapsedLine&) = delete;
  ElapsedLine& operator=(const ElapsedLine&) = delete;

 private:
  std::string label_;
  std::atomic<bool> done_{false};
  std::thread ticker_;
};

// One file of a batch for its bar: its size and its kind, a format, whose files hold about
// as many triangles per byte as each other.
struct FileWork {
  int kind = 0;
  std::uint64_t bytes = 0;
};

// One bar over the files of a batch: files done, triangles per second and the time left,
// judged by the triangles still to do (each file's bytes times the triangles per byte of
// the files of its kind done so far) at the rate of triangles done. Draws nothing unless
// standard error is a terminal; fits the terminal's width, redrawn on its line.
class FilesProgress {
 public:
  explicit FilesProgress(std::vector<FileWork> files);
  ~FilesProgress();
  FilesProgress(const FilesProgress&) = delete;
  FilesProgress& operator=(const FilesProgress&) = delete;

  // File i is done; ok with its triangles, else failed.
  void FileDone(std::size_t i, bool ok, std::int64_t triangles);
  void Draw();  // at most ten times a second

 private:
  struct Kind {
    std::uint64_t bytes = 0, bytes_left = 0, bytes_ok = 0;  // bytes_ok: of its files that ran
    std::int64_t triangles = 0;                             // of those files
  };
  std::vector<FileWork> files_;
  std::map<int, Kind> kinds_;
  std::size_t files_done_ = 0;
  std::int64_t triangles_ = 0;
  bool shown_;
  std::chrono::steady_clock::time_point start_, last_;
};

// True when standard error is a terminal.
bool ProgressShown();

}  // namespace orvu
