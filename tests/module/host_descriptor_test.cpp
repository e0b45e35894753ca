// The descriptor list, the about text and Lintavor_FREE_STATE, through the loaded library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/module/loaded_module.h"

namespace lintavor::testing {
namespace {

// A failed ASSERT leaves only this helper, not the test that called it.
void ExpectMeshTypeList(const TTypeList* list) {
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count, 1);
  const TTypeEntry* types = list->Types;
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types[0].Code, 23);
  EXPECT_EQ(types[0].Detail, nullptr);
}

void ExpectLintavorList(const TDLLDescr* list) {
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count, 1);
  const TModuleDescr* module = list->Modules;
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Kind, 2);
  EXPECT_STREQ(module->Name, "Lintavor");
  EXPECT_STREQ(module->Prefix, "Lintavor");
  // The texts are equal but must be separate blocks, as must the two type lists below; a shared
  // block would tie the release of one field to the other.
  EXPECT_NE(module->Name.get(), module->Prefix.get());
  ExpectMeshTypeList(module->Inputs);
  ExpectMeshTypeList(module->Outputs);
  EXPECT_NE(module->Inputs.get(), module->Outputs.get());
  EXPECT_NE(module->Inputs.get()->Types.get(), module->Outputs.get()->Types.get());
}

TEST(HostDescriptor, TwoCallsGiveDistinctListsThatAreReleasedApart) {
  TLoadedModule& m = Module();
  TDLLDescr* first = m.Get_Modules();
  TDLLDescr* second = m.Get_Modules();
  ExpectLintavorList(first);
  ExpectLintavorList(second);
  ASSERT_NE(first, second);
  EXPECT_NE(first->Modules.get(), second->Modules.get());
  EXPECT_NE(first->Modules.get()->Name.get(), second->Modules.get()->Name.get());

  m.ReleaseDescriptor(first);
  // Reading the second list again after the first is gone shows that the two share no storage.
  ExpectLintavorList(second);
  m.ReleaseDescriptor(second);
}

TEST(HostDescriptor, FreeDllDescrOfNullDoesNothing) {
  EXPECT_EQ(Module().Free_DLL_Descr(nullptr), 0);
}

// Cuts at each CR LF and keeps empty pieces, so "a\r\n\r\nb" gives "a", "" and "b". The text after
// the last break is always added, hence n breaks give n + 1 lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  lines.push_back(text.substr(from));
  return lines;
}

// "..., 2002": a comma, a blank and four digits.
bool EndsWithAYear(const std::string& line) {
  // The length test comes first because size() - 6 would wrap around on a shorter line.
  if (line.size() < 6 || line.compare(line.size() - 6, 2, ", ") != 0) return false;
  return std::all_of(line.end() - 4, line.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

TEST(HostAboutText, HasTwentyCrLfLinesWithTheVersionAndTheContactAddress) {
  const char* text = Module().Help();
  ASSERT_NE(text, nullptr);
  // Both calls must return the same pointer, not a new copy per call.
  EXPECT_EQ(Module().Help(), text);
  const std::string about = text;
  // This looks at the first break only; the loop over the split lines catches a lone CR or LF
  // anywhere later.
  EXPECT_EQ(about.find_first_of("\r\n"), about.find("\r\n")) << "line breaks are CR LF";
  const std::vector<std::string> lines = SplitCrLf(about);
  ASSERT_EQ(lines.size(), 20u);
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(lines[11], "Stripification");
  EXPECT_EQ(lines[12], "version 0.8.2 (5/2002)");
  for (int empty : {10, 13, 16}) EXPECT_EQ(lines[empty], "") << "line " << empty + 1;
  for (int filled : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 17, 18}) {
    EXPECT_FALSE(lines[filled].empty()) << "line " << filled + 1;
  }
  EXPECT_TRUE(EndsWithAYear(lines[1])) << lines[1];
  EXPECT_TRUE(lines[19].ends_with("@example.org")) << lines[19];
  EXPECT_EQ(lines[19].find(' '), std::string::npos) << lines[19];
}

TEST(HostFreeState, ReturnsZeroForAnyValue) {
  int canary = 7;
  EXPECT_EQ(Module().FreeState(nullptr), 0);
  // The canary would change if the function wrote through its argument.
  EXPECT_EQ(Module().FreeState(&canary), 0);
  EXPECT_EQ(canary, 7);
}

}  // namespace
}  // namespace lintavor::testing
