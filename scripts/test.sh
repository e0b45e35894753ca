#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, a short run of each fuzz target on
# its committed seeds, the 32-bit Windows build under Wine, and a short soak of both
# libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows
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

# 2000 of the soak's runs on each library: about 70 s, on two cores too.
scripts/soak.sh 2000
