// The batch's progress line at the widths a terminal may have: what it keeps, what it drops,
// and that it never fills the last column, where the terminal would wrap it.
#include <gtest/gtest.h>

#include "host/progress_line.h"

namespace orvu {
namespace {

const ProgressFigures kHalf{5, 10, 0.5, 1.25e6, 72};

struct WidthCase {
  int width;
  const char* line;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.width << " columns"; }

class ProgressWidths : public testing::TestWithParam<WidthCase> {};

TEST_P(ProgressWidths, KeepsWhatFitsOnOneLine) {
  const std::string line = ProgressLine(kHalf, GetParam().width);
  EXPECT_EQ(line, GetParam().line);
  EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(GetParam().width, 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressWidths,
    testing::Values(
        WidthCase{150,
                  "[###############...............] 5/10 files, 1.25 M triangles/s, 1:12 left"},
        WidthCase{80, "[###############...............] 5/10 files, 1.25 M triangles/s, 1:12 left"},
        WidthCase{60, "[#######........] 5/10 files, 1.25 M triangles/s, 1:12 left"},
        WidthCase{50, "[############.............] 5/10 files, 1:12 left"},
        WidthCase{40, "[#######........] 5/10 files, 1:12 left"},
        WidthCase{30, "5/10 files, 1:12 left"}, WidthCase{20, "5/10 files"}, WidthCase{6, "5/10"},
        WidthCase{4, "5/1"}, WidthCase{1, ""}));

TEST(ProgressLine, TimeLeftUnknownAtTheStart) {
  const ProgressFigures start{0, 10, 0, 0, -1};
  EXPECT_EQ(ProgressLine(start, 80),
            "[..............................] 0/10 files, 0.00 M triangles/s, --:-- left");
}

}  // namespace
}  // namespace orvu
