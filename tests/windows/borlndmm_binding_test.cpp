// A host built with the VCL's ShareMem has borlndmm.dll loaded before any module. This
// program links the stand-in borlndmm.dll, so it is in the process before the shared heap
// binds; every block must then come from the manager and go back to it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "tests/windows/borlndmm_standin.h"

namespace lintavor {
namespace {

struct Calls {
  long get = StandinCalls(kGetMem);
  long free = StandinCalls(kFreeMem);
  long realloc = StandinCalls(kReallocMem);
  Calls Since() const {
    Calls now;
    return {now.get - get, now.free - free, now.realloc - realloc};
  }
};

TEST(BorlndmmBinding, TheManagerIsInTheProcess) {
  EXPECT_NE(GetModuleHandleA("borlndmm.dll"), nullptr);
}

TEST(BorlndmmBinding, AllocateResizeReleaseGoThroughTheManager) {
  const Calls before;
  auto* block = static_cast<unsigned char*>(SharedAlloc(24));
  EXPECT_TRUE(StandinOwns(block));
  EXPECT_FALSE(HeapValidate(GetProcessHeap(), 0, block));
  std::memset(block, 0x3C, 24);
  block = static_cast<unsigned char*>(SharedResize(block, 5000));
  EXPECT_TRUE(StandinOwns(block));
  EXPECT_EQ(block[23], 0x3C);
  SharedRelease(block);
  EXPECT_FALSE(StandinOwns(block));
  const Calls made = before.Since();
  EXPECT_EQ(made.get, 1);
  EXPECT_EQ(made.realloc, 1);
  EXPECT_EQ(made.free, 1);
}

TEST(BorlndmmBinding, AnExhaustedManagerIsTheOutOfMemoryError) {
  StandinFailAt(1);
  EXPECT_THROW(SharedAlloc(8), std::bad_alloc);
  void* block = SharedAlloc(8);
  StandinFailAt(1);
  EXPECT_THROW(SharedResize(block, 64), std::bad_alloc);
  EXPECT_TRUE(StandinOwns(block));
  EXPECT_THROW(SharedAlloc(0x80000000u), std::bad_alloc);
  SharedRelease(block);
}

TEST(BorlndmmBinding, AMeshRecordLivesWhollyInTheManager) {
  const Calls before;
  TTriStrips* mesh = CreateTriStrips();
  SetLength(mesh->Vertices, 3);
  SetLength(mesh->Triangles, 1);
  SetLength(mesh->Strips, 2);
  SetLength(mesh->Strips.get()[0].Vertices, 3);
  mesh->StripCount = 1;
  EXPECT_TRUE(StandinOwns(mesh));
  EXPECT_TRUE(StandinOwns(reinterpret_cast<unsigned char*>(mesh->Vertices.get()) - 8));
  SetLength(mesh->Vertices, 300);
  ReleaseTriStrips(mesh);
  const Calls made = before.Since();
  EXPECT_EQ(made.get, 5);
  EXPECT_EQ(made.realloc, 1);
  EXPECT_EQ(made.free, made.get);
}

}  // namespace
}  // namespace lintavor
