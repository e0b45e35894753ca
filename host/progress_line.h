// The batch's progress line laid out for a terminal of a given width: the fields that fit,
// the least needed dropped first, never as wide as the terminal (a full line would wrap and
// leave its start behind at the next redraw).
#pragma once

#include <cstddef>
#include <string>

namespace orvu {

struct ProgressFigures {
  std::size_t files_done = 0, files = 0;
  double part = 0;             // of the work done, 0 to 1
  double triangles_per_s = 0;  // so far
  double seconds_left = -1;    // below 0: not known yet
};

// "[#####.....] 3/10 files, 1.25 M triangles/s, 0:12 left" in at most width - 1 columns:
// as the width shrinks, first the bar narrows (to 10), then the rate goes, then the bar,
// then the time left; at the last only "3/10", cut to what fits.
std::string ProgressLine(const ProgressFigures& f, int width);

// The width of the terminal on standard error, else $COLUMNS, else 80.
int TerminalWidth();

}  // namespace orvu
