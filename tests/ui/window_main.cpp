// The window tests' main: one Xvfb server for the whole process, started before any test
// and before the forms first open the display, which they then keep.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/x_session.h"

namespace {

class TXvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { server_ = std::make_unique<lintavor::testing::TXvfb>(); }
  void TearDown() override { server_.reset(); }

 private:
  std::unique_ptr<lintavor::testing::TXvfb> server_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TXvfbEnvironment);
  return RUN_ALL_TESTS();
}
