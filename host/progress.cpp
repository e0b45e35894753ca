/*
 * Draws progress by rewriting a single terminal line, at most once per 100 ms. ProgressFeed turns
 * the readers' reports into one ProgressBar at a time, ElapsedLine draws from a thread of its own,
 * and FilesProgress adds up bytes and triangles by kind to estimate what is left, leaving the
 * layout to ProgressLine. Whatever was drawn is cleared when its object ends, so later output
 * starts on an empty line.
 */
#include "host/progress.h"

#include "host/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace orvu {
namespace {

constexpr std::uint64_t kLargeFile = 4u << 20;
constexpr auto kRedraw = std::chrono::milliseconds(100);

// Goes back to the first column and erases to the end of the line, leaving the cursor there for
// the next text.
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
  // With 2 of 8 MiB done, part is 0.25: 10 of the 40 places are filled and the figure is 25%. The
  // padded percentage keeps the line's length steady, so a redraw covers the last one without
  // erasing it.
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
    // Kept as a copy, because the view need not outlive the report.
    stage_ = stage;
    bar_.emplace(stage_, total);
  }
  bar_->Update(done);
  if (total > 0 && done == total) bar_.reset();
}

ElapsedLine::ElapsedLine(std::string label) : label_(std::move(label)) {
  if (!ProgressShown()) return;
  // The thread uses label_ and done_, which are declared before ticker_ and so exist when it
  // starts.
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
  // Must come before the join, which would otherwise never return. The thread clears the line
  // itself after its last print; the wait can last about one redraw interval.
  done_.store(true);
  if (ticker_.joinable()) ticker_.join();
}

FilesProgress::FilesProgress(std::vector<FileWork> files)
    : files_(std::move(files)), shown_(ProgressShown()), start_(std::chrono::steady_clock::now()) {
  for (const FileWork& f : files_) {
    kinds_[f.kind].bytes += f.bytes;
    kinds_[f.kind].bytes_left += f.bytes;
  }
}

FilesProgress::~FilesProgress() {
  if (shown_) ClearLine();
}

void FilesProgress::FileDone(std::size_t i, bool ok, std::int64_t triangles) {
  ++files_done_;
  Kind& kind = kinds_[files_[i].kind];
  // Call once per file: a second call would take its bytes off again and could wrap the unsigned
  // count. A failed file leaves the work to do but not the triangles-per-byte ratio.
  kind.bytes_left -= files_[i].bytes;
  if (ok) {
    kind.bytes_ok += files_[i].bytes;
    kind.triangles += triangles;
    triangles_ += triangles;
  }
  // Resets the throttle so that a finished file shows at once.
  last_ = {};
  Draw();
}

void FilesProgress::Draw() {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedraw) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::uint64_t bytes_ok = 0, bytes = 0, bytes_left = 0;
  for (const auto& [k, kind] : kinds_) {
    bytes_ok += kind.bytes_ok;
    bytes += kind.bytes;
    bytes_left += kind.bytes_left;
  }
  // A kind none of whose files has run yet is judged by all the files that ran.
  const double overall = bytes_ok > 0 ? static_cast<double>(triangles_) / bytes_ok : 0;
  // Example: 100 bytes of one kind gave 50 triangles in 10 s, 200 bytes of it remain, and so do
  // 100 of an untried kind. At 0.5 per byte, 150 triangles are to do: part is 50/200, and 30 s are
  // left at 5 per second.
  double to_do = 0;
  for (const auto& [k, kind] : kinds_) {
    const double per_byte =
        kind.bytes_ok > 0 ? static_cast<double>(kind.triangles) / kind.bytes_ok : overall;
    to_do += per_byte * static_cast<double>(kind.bytes_left);
  }
  ProgressFigures f;
  f.files_done = files_done_;
  f.files = files_.size();
  f.triangles_per_s = seconds > 0 ? static_cast<double>(triangles_) / seconds : 0;
  if (triangles_ > 0) {
    f.part = static_cast<double>(triangles_) / (static_cast<double>(triangles_) + to_do);
    f.seconds_left = to_do / f.triangles_per_s;
  } else {
    // Without triangles there is no rate, so the time stays unknown and the bar follows the bytes,
    // or the file count when all sizes are zero.
    f.part = bytes > 0 ? 1 - static_cast<double>(bytes_left) / static_cast<double>(bytes)
                       : static_cast<double>(files_done_) /
                             static_cast<double>(std::max<std::size_t>(files_.size(), 1));
  }
  if (files_done_ == files_.size()) f.seconds_left = 0;
  std::fprintf(stderr, "\r\033[K%s", ProgressLine(f, TerminalWidth()).c_str());
  std::fflush(stderr);
}

}  // namespace orvu
