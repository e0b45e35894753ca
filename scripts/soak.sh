#!/usr/bin/env bash
# The soak: RUNS runs (default 10000) of the built module, loaded as a host loads it, on
# random meshes, each checked in full, watching the process's memory; first liblintavor.so
# (resident memory), then the 32-bit lintavor.dll under Wine (private bytes). Both run with
# no display, so that the module's bug form for the flawed inputs is text on standard error.
# Usage: scripts/soak.sh [RUNS [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10000}
seed=${2:-1}
scripts/deps.sh --windows

echo "=== soak: liblintavor.so, ${runs} runs"
cmake --preset release >/dev/null
cmake --build --preset release -j 8 --target lintavor_soak
build/release/tests/soak/lintavor_soak "$runs" "$seed"

echo "=== soak: lintavor.dll under Wine, ${runs} runs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j 8 --target lintavor_soak
# A Wine prefix of its own, beside the one of the Windows tests; no Mono or Gecko prompts.
export WINEPREFIX="$PWD/build/windows/soak-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
status=0
wine build/windows/tests/soak/lintavor_soak.exe "$runs" "$seed" || status=$?
wineserver -k || true
exit $status
