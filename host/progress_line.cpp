/*
 * Formats the fields first, then returns the first layout that fits in one column less than the
 * width. The text is plain ASCII, so its length in bytes is its width in columns.
 */
#include "host/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvu {
namespace {

constexpr int kWidestBar = 30, kNarrowestBar = 10;

std::string Bar(double part, int width) {
  // The clamp keeps both lengths from going negative, which as std::size_t would be huge.
  const int filled = std::clamp(static_cast<int>(part * width), 0, width);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), '.') + "] ";
}

}  // namespace

std::string ProgressLine(const ProgressFigures& f, int width) {
  const int room = width - 1;
  const std::string count = std::to_string(f.files_done) + "/" + std::to_string(f.files);
  const std::string files = count + " files";
  char text[64];
  std::snprintf(text, sizeof text, ", %.2f M triangles/s", f.triangles_per_s / 1e6);
  const std::string rate = text;
  std::string left = ", --:-- left";
  if (f.seconds_left >= 0) {
    // Rounds to the nearest second: 75.6 gives 1:16. Minutes run on past 59.
    const long s = static_cast<long>(f.seconds_left + 0.5);
    std::snprintf(text, sizeof text, ", %ld:%02ld left", s / 60, s % 60);
    left = text;
  }
  // Without the bar, widest first; the bar takes what the others leave, up to its widest.
  for (const std::string& fields : {files + rate + left, files + left}) {
    // The 3 is for the brackets and the space. With 41 columns of fields, width 60 leaves a bar of
    // 15; width 50 would leave 5, so the rate goes.
    const int bar = std::min(kWidestBar, room - static_cast<int>(fields.size()) - 3);
    if (bar >= kNarrowestBar) return Bar(f.part, bar) + fields;
  }
  for (const std::string& fields : {files + left, files, count}) {
    if (static_cast<int>(fields.size()) <= room) return fields;
  }
  return count.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

int TerminalWidth() {
  winsize size{};
  // A terminal may report 0 columns when its size is unknown.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    int n = 0;
    const char* end = columns + std::strlen(columns);
    const auto [at, ec] = std::from_chars(columns, end, n);
    // The whole value must be a positive number; "80x" is passed over.
    if (ec == std::errc() && at == end && n > 0) return n;
  }
  return 80;
}

}  // namespace orvu
