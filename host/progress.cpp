#include "host/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace orvu {
namespace {

constexpr std::uint64_t kLargeFile = 4u << 20;
constexpr auto kRedraw = std::chrono::milliseconds(100);

void ClearLine() { std::fputs("\r\033[K", stderr); }

}  // namespace

bool ProgressShown() { return isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), shown_(total >= kLargeFile && ProgressShown()) {}

ProgressBar::~ProgressBar() {
  if (shown_) ClearLine();
}

void ProgressBar::Update(std::uint64_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedraw) return;
  last_ = now;
  constexpr int kWidth = 40;
  const double part = total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
  const int filled = static_cast<int>(part * kWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(),
               static_cast<int>(part * 100));
  std::fflush(stderr);
}

meshio::Progress ProgressFeed::Callback() {
  if (!ProgressShown()) return {};
  return [this](std::string_view stage, std::uint64_t done, std::uint64_t total) {
    Report(stage, done, total);
  };
}

void ProgressFeed::Report(std::string_view stage, std::uint64_t done, std::uint64_t total) {
  if (!bar_ || stage != stage_) {
    bar_.reset();  // the last stage's line is cleared before the next one draws
    stage_ = stage;
    bar_.emplace(stage_, total);
  }
  bar_->Update(done);
  if (total > 0 && done == total) bar_.reset();
}

ElapsedLine::ElapsedLine(std::string label) : label_(std::move(label)) {
  if (!ProgressShown()) return;
  ticker_ = std::thread([this] {
    const auto start = std::chrono::steady_clock::now();
    while (!done_.load()) {
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
      std::fprintf(stderr, "\r%s %.1f s", label_.c_str(), spent.count());
      std::fflush(stderr);
      std::this_thread::sleep_for(kRedraw);
    }
    ClearLine();
  });
}

ElapsedLine::~ElapsedLine() {
  done_.store(true);
  if (ticker_.joinable()) ticker_.join();
}

FilesProgress::FilesProgress(std::size_t files, std::uint64_t bytes)
    : files_(files),
      bytes_(bytes),
      shown_(ProgressShown()),
      start_(std::chrono::steady_clock::now()) {}

FilesProgress::~FilesProgress() {
  if (shown_) ClearLine();
}

void FilesProgress::FileDone(std::uint64_t bytes, std::int64_t triangles) {
  ++files_done_;
  bytes_done_ += bytes;
  triangles_ += triangles;
  last_ = {};
  Draw();
}

void FilesProgress::Draw() {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedraw) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  constexpr int kWidth = 30;
  const double part = bytes_ > 0 ? static_cast<double>(bytes_done_) / static_cast<double>(bytes_)
                                 : static_cast<double>(files_done_) /
                                       static_cast<double>(std::max<std::size_t>(files_, 1));
  std::string bar(static_cast<std::size_t>(part * kWidth), '#');
  bar.resize(kWidth, '.');
  char left[32] = "--:-- left";
  if (part > 0) {
    const auto remaining = static_cast<long>(seconds * (1 - part) / part + 0.5);
    std::snprintf(left, sizeof left, "%ld:%02ld left", remaining / 60, remaining % 60);
  }
  const double rate = seconds > 0 ? static_cast<double>(triangles_) / seconds / 1e6 : 0;
  std::fprintf(stderr, "\r\033[K[%s] %zu/%zu files, %.2f M triangles/s, %s", bar.c_str(),
               files_done_, files_, rate, left);
  std::fflush(stderr);
}

}  // namespace orvu
