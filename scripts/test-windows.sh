#!/usr/bin/env bash
# Cross-builds the 32-bit Windows DLL and its tests with mingw-w64 and runs the tests
# under Wine inside a virtual X display, in a fresh Wine prefix under the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
build=build/windows

echo "=== windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# The other calling conventions of the exports: the DLL, orvu.exe and the tests that call
# the exports without opening a window.
for conv in cdecl register; do
  echo "=== windows build, $conv exports"
  cmake --preset "windows-$conv" >/dev/null
  cmake --build --preset "windows-$conv" -j "$jobs" --target lintavor orvu_win dll_host_tests
done

# The same environment as the preset's, for wineboot; no Mono or Gecko install prompts.
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"

echo "=== windows tests (Wine)"
# One display and one persistent wineserver for the prefix set-up and every test: a
# wineserver started per test program would cost seconds each. -noreset: the server would
# reset whenever the last test program left it, refusing whoever connects meanwhile.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  set -euo pipefail
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  status=0
  ctest --preset windows -j "$1" || status=$?
  for conv in cdecl register; do
    echo "=== windows tests, $conv exports (Wine)"
    ctest --preset "windows-$conv" -R "^(dll_host_tests|orvu_win_run)\$" || status=$?
  done
  wineserver -k || true
  exit $status
' _ "$jobs"
