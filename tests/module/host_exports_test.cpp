// The library's dynamic symbol table holds the eight exports and nothing else of ours, and
// the about text is part of its image.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/module/loaded_module.h"

namespace {

std::set<std::string> DefinedDynamicSymbols() {
  const std::string command =
      std::string(LINTAVOR_NM) + " -D --defined-only --format=posix " + LINTAVOR_LIBRARY_PATH;
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  std::set<std::string> names;
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

TEST(HostExports, AreExactlyTheEightFunctions) {
  EXPECT_EQ(DefinedDynamicSymbols(), lintavor::testing::kExportNames);
}

// A constant of the library, not a block of any heap: nothing to allocate, so never null.
TEST(HostAboutText, LiesInTheLibrarysImage) {
  const char* text = lintavor::testing::Module().Help();
  ASSERT_NE(text, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(text, &info), 0);
  EXPECT_TRUE(std::filesystem::equivalent(info.dli_fname, LINTAVOR_LIBRARY_PATH)) << info.dli_fname;
}

}  // namespace
