// A mapped file cut short while it is read: the bytes past its new end read as zeros and
// FileBytes says the file changed, where the process would otherwise end with SIGBUS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "meshio/file_io.h"

namespace meshio_test {
namespace {

std::string WriteBytes(const std::string& name, std::size_t size) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  return path;
}

TEST(FileBytes, AFileCutShortWhileMappedReadsAsZerosAndIsChanged) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string path = WriteBytes("cut_while_mapped.bin", 4 * page);
  const meshio::FileBytes file(path);
  ASSERT_EQ(file.view().size(), 4 * page);
  EXPECT_EQ(file.view()[3 * page], 'x');
  EXPECT_FALSE(file.changed());
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);  // as another process would
  std::size_t xs = 0;
  for (const char c : file.view()) xs += c == 'x' ? 1 : 0;  // would end the process
  EXPECT_EQ(xs, 100u);
  EXPECT_EQ(file.view()[2 * page + 1], '\0');
  EXPECT_TRUE(file.changed());
  ::unlink(path.c_str());
}

TEST(FileBytes, AFileLeftAloneIsNotChanged) {
  const std::string path = WriteBytes("left_alone.bin", 10000);
  const meshio::FileBytes file(path);
  std::size_t xs = 0;
  for (const char c : file.view()) xs += c == 'x' ? 1 : 0;
  EXPECT_EQ(xs, 10000u);
  EXPECT_FALSE(file.changed());
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace meshio_test
