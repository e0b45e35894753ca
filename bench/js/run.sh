#!/usr/bin/env bash
# The WebAssembly build's speed against the native C library (bench/js/wasm_vs_native.mjs):
# builds the release C library, the N-API addon over it, the package's modules plain and
# with WebAssembly SIMD, and runs the comparison on one thread.   bench/js/run.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
out=build/js-bench
mkdir -p "$out"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target lintavor_c_shared
gcc -O2 -shared -fPIC -I/usr/include/node -Iinclude bench/js/native_addon.c \
  -Lbuild/release/lib -llintavor -Wl,-rpath,"$PWD/build/release/lib" -o "$out/native.node"

js/scripts/build-wasm.sh >/dev/null

node bench/js/wasm_vs_native.mjs "$out/native.node" "$@"
