#!/usr/bin/env bash
# The npm package lintavor (js/): builds its WebAssembly module from this tree with
# emscripten and the viewer's vendor folder, then runs its node --test suites: the native
# C library's results on the golden corpus bit for bit, bad inputs, memory, the
# glTF-Transform transform, the packed package in an empty project, and the viewer page in
# headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --js
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

echo "=== js: packages, WebAssembly module, viewer"
npm ci --prefix js --no-audit --no-fund
npm run --prefix js build
# The golden suite runs the native library's corpus writer of the release build.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target js_corpus_writer

echo "=== js tests"
npm test --prefix js
