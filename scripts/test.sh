#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, a short run of each fuzz target on
# its committed seeds, and the 32-bit Windows build under Wine.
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

echo "=== fuzz targets (short run on the committed seeds)"
fuzz/ci.sh

scripts/test-windows.sh
