#!/usr/bin/env bash
# Builds dist/lintavor.wasm and dist/lintavor-simd.wasm (WebAssembly SIMD, which the loader
# takes where the runtime has it) from the C library's sources with Debian's emscripten
# (the CMake presets wasm and wasm-simd), so that the package carries modules made from this
# very tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
mkdir -p js/dist
for preset in wasm wasm-simd; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
cp build/wasm/js/lintavor.wasm js/dist/lintavor.wasm
cp build/wasm-simd/js/lintavor.wasm js/dist/lintavor-simd.wasm
