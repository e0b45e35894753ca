// Progress on standard error for long work, drawn only when standard error is a terminal,
// so that logs and pipes never see it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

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

// True when standard error is a terminal.
bool ProgressShown();

}  // namespace orvu
