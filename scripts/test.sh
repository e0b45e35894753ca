#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the C library installed and built
# against (and its Debian package), its threaded test and the engine and module tests with
# worker threads on under ThreadSanitizer, a short run of each fuzz target on its committed
# seeds, the 32-bit Windows build under Wine, the engine and the C library cross-built for
# 64-bit Arm and tested under qemu-user, the npm package (the C library in WebAssembly) with
# its viewer page in headless Chromium, a short soak of both libraries, and the Python
# package.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows --aarch64 --js
echo "=== formatting"
scripts/check-format.sh
# The glTF tests' validator and second reader, at the versions and checksums of the lock file.
npm ci --prefix tests/gltf --no-audit --no-fund
jobs=$(nproc)

for preset in release asan; do
  echo "=== ${preset} build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset} tests"
  ctest --preset "$preset" -j "$jobs"
  # The strips must not depend on the number of worker threads.
  for threads in 1 2 3 8; do
    for test in engine_golden_tests engine_reorder_tests; do
      LINTAVOR_THREADS=$threads "build/${preset}/tests/engine/${test}" --gtest_brief=1
    done
  done
done

# About 25 s: orvu's glTF outputs drawn beside their inputs in headless Chromium, its
# --compress meshopt outputs beside the uncompressed ones, and the glTF table's validator
# findings.
scripts/test-gltf-render.sh build/release

echo "=== C library: installed tree, consumers, Debian package"
scripts/test-install.sh build/release

echo "=== tsan build: the C library's threaded test, the engine and module tests on workers"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
for test in engine/engine_tests engine/engine_worker_tests engine/engine_golden_tests \
  module/module_inprocess_tests module/module_host_tests module/module_thread_tests; do
  LINTAVOR_THREADS=4 TSAN_OPTIONS=halt_on_error=1 "build/tsan/tests/${test}" --gtest_brief=1
done
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/engine/engine_reorder_tests --gtest_brief=1 \
  --gtest_filter='ReorderTest.RenumberedTablesAreTheSameOnAnyNumberOfThreads'

echo "=== fuzz targets (short run on the committed seeds)"
fuzz/ci.sh

scripts/test-windows.sh

# About 40 s: the golden, renumbering and C library tests under qemu-user.
scripts/test-aarch64.sh

# About a minute: the WebAssembly build and the npm package's suites.
scripts/test-js.sh

# 2000 of the soak's runs on each library: about 70 s, on two cores too.
scripts/soak.sh 2000

# About 65 s on two cores: the package built twice (plain and sanitized), its tests on each.
echo "=== Python package: installed offline, its wheel, its tests"
scripts/test-python.sh
