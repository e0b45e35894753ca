// The strips of the golden corpus, hash for hash, as golden_strips.txt recorded them.
#include <gtest/gtest.h>

#include "tests/engine/golden_corpus.h"
#include "tests/engine/golden_strips.h"

namespace lintavor {
namespace {

TEST(Golden, EveryRunOfTheCorpusGivesItsRecordedStrips) {
  const std::vector<golden::TGoldenLine> expected = golden::ParseGoldenLines(kGoldenStrips);
  const std::vector<golden::TGoldenLine> actual = golden::ComputeGoldenLines();
  ASSERT_EQ(actual.size(), expected.size());
  ASSERT_GT(expected.size(), 100u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(golden::FormatLine(actual[i]), golden::FormatLine(expected[i]));
  }
}

}  // namespace
}  // namespace lintavor
