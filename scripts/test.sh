#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the C library installed and built
# against (and its Debian package), its threaded test under ThreadSanitizer, a short run of
# each fuzz target on its committed seeds, the 32-bit Windows build under Wine, and a short
# soak of both libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows
# The glTF tests' validator and second reader, at the versions and checksums of the lock file.
npm ci --prefix tests/gltf --no-audit --no-fund
jobs=$(nproc)

for preset in release asan; do
  echo "=== ${preset} build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset} tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "=== C library: installed tree, consumers, Debian package"
scripts/test-install.sh build/release

echo "=== tsan build and the C library's threaded test"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "=== fuzz targets (short run on the committed seeds)"
fuzz/ci.sh

scripts/test-windows.sh

# 2000 of the soak's runs on each library: about 70 s, on two cores too.
scripts/soak.sh 2000
