#!/usr/bin/env bash
# Times the module's whole run through the exports, as a host loads it, for the Linux library
# and for the 32-bit Windows DLL under Wine.
#
#   scripts/bench-module.sh [runs]            module_time, built for each platform, on the same
#                                             grids and shuffled grids, the two libraries taking
#                                             turns; one line per run of module_time (the median
#                                             and every run's time in ms); default 5 runs per
#                                             library, mesh and turn
#   scripts/bench-module.sh --table [size...] stripify_bench's table (sizes among 100k 1M 4M)
#                                             with the DLL's row beside the module's
#
# LINTAVOR_THREADS, when set, reaches both libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j8 --target lintavor module_time stripify_bench >/dev/null
cmake --preset windows -DLINTAVOR_BENCH=ON >/dev/null
cmake --build --preset windows -j8 --target lintavor module_time >/dev/null

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ "${1:-}" == "--table" ]]; then
  shift
  LINTAVOR_BENCH_DLL="$PWD/build/windows/bin/lintavor.dll" \
    LINTAVOR_BENCH_DLL_TIMER="$PWD/build/windows/bench/module_time.exe" \
    exec build/release/bench/stripify_bench "$@"
fi

runs=${1:-5}
so=build/release/bin/liblintavor.so
dll="Z:$PWD/build/windows/bin/lintavor.dll"
for mesh in "grid 1000 1000" "shuffled 1000 1000" "grid 1000 500" "grid 2000 1000"; do
  for turn in 1 2; do
    # shellcheck disable=SC2086 # the mesh is three words
    build/release/bench/module_time "$so" $mesh "$runs"
    # shellcheck disable=SC2086
    wine build/windows/bench/module_time.exe "$dll" $mesh "$runs"
  done
done
