// lintavor.dll as Windows loads it: the export table holds exactly the eight functions,
// by their plain names, and the import table names only system DLLs (every runtime of the
// compiler is linked in).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "tests/module/loaded_module.h"

namespace lintavor::testing {
namespace {

// Module() comes first so that the DLL is loaded when its handle is asked for. The handle is the
// image's base address, so the offsets stored in its headers can be added to it directly.
const unsigned char* Image() {
  Module();
  return reinterpret_cast<const unsigned char*>(GetModuleHandleA("lintavor.dll"));
}

// Goes from the DOS header through e_lfanew to the NT headers. They are read in their 32-bit
// layout, so the image must be a 32-bit one.
const IMAGE_DATA_DIRECTORY& Directory(const unsigned char* image, int entry) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

std::set<std::string> ExportNames(const unsigned char* image) {
  const IMAGE_DATA_DIRECTORY& dir = Directory(image, IMAGE_DIRECTORY_ENTRY_EXPORT);
  std::set<std::string> names;
  // Without this, an absent table's zero offset would have the DOS header read as an export
  // directory.
  if (dir.Size == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + dir.VirtualAddress);
  const auto* name_rvas = reinterpret_cast<const DWORD*>(image + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(image + name_rvas[i]));
  }
  // A function exported by ordinal alone never enters the set; nine functions with eight names
  // would fail here.
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports without a name";
  return names;
}

std::set<std::string> ImportedDlls(const unsigned char* image) {
  const IMAGE_DATA_DIRECTORY& dir = Directory(image, IMAGE_DIRECTORY_ENTRY_IMPORT);
  std::set<std::string> dlls;
  const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + dir.VirtualAddress);
  // A descriptor with no name ends the array.
  for (; dir.Size != 0 && entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(image + entry->Name);
    // DLL names ignore case, so "KERNEL32.dll" must match "KERNEL32.DLL" in the test's list.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    dlls.insert(name);
  }
  return dlls;
}

TEST(DllImage, ExportsExactlyTheEightFunctionsUndecorated) {
  EXPECT_EQ(ExportNames(Image()), kExportNames);
}

TEST(DllImage, ImportsOnlySystemDlls) {
  const std::set<std::string> system = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL",
                                        "SHELL32.DLL",  "MSVCRT.DLL", "ADVAPI32.DLL",
                                        "COMCTL32.DLL", "MSIMG32.DLL"};
  const std::set<std::string> imported = ImportedDlls(Image());
  // An empty set would pass the loop below unchecked.
  EXPECT_TRUE(imported.count("KERNEL32.DLL"));
  for (const std::string& dll : imported) EXPECT_TRUE(system.count(dll)) << dll;
}

}  // namespace
}  // namespace lintavor::testing
