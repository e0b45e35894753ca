#!/usr/bin/env bash
# Cross-builds the engine and the C library for 64-bit Arm Linux and runs the engine's
# golden and renumbering tests and the C library's tests under qemu-user: the same strips,
# bit for bit, as on x86 without its SSE2 path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --aarch64
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
build=build/aarch64
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

echo "=== aarch64 build"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j "$jobs"
echo "=== aarch64 tests (qemu-user)"
ctest --preset aarch64 -j "$jobs"
# The strips must not depend on the number of worker threads there either.
for threads in 1 3; do
  for test in engine_golden_tests engine_reorder_tests; do
    LINTAVOR_THREADS=$threads "${qemu[@]}" "$build/tests/engine/$test" --gtest_brief=1
  done
done
