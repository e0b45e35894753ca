#!/usr/bin/env bash
# Builds dist/lintavor.wasm from the C library's sources with Debian's emscripten (the
# CMake preset wasm), so that the package carries a module made from this very tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs"
mkdir -p js/dist
cp build/wasm/js/lintavor.wasm js/dist/lintavor.wasm
