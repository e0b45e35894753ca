#!/usr/bin/env bash
# orvu's glTF outputs drawn beside their inputs by three.js in headless Chromium, picture
# against picture, and --compress meshopt outputs, decoded by the npm meshoptimizer
# package's decoder, beside the uncompressed ones (tests/gltf-render/render.cjs), then the
# table of docs/gltf-files.md made again, failing when an output has a validator error or
# warning more than its input (tests/gltf/report_table.cjs --strict). orvu comes from the
# build folder given (default build/release, built if needed). About 25 s, 35 s on a loaded
# two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

scripts/deps.sh --render
echo "=== glTF render test: packages"
# make_fixtures.cjs, the validator and the table come from the glTF tests' folder.
npm ci --prefix tests/gltf --no-audit --no-fund
npm ci --prefix tests/gltf-render --no-audit --no-fund
if [[ ! -x "$build/bin/orvu" ]]; then
  cmake --preset "$(basename "$build")" >/dev/null
  cmake --build "$build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target orvu lintavor
fi
echo "=== glTF render test"
node tests/gltf-render/render.cjs "$build/bin/orvu" "$build/gltf-render"
echo "=== glTF table: no new validator error or warning"
if ! node tests/gltf/report_table.cjs "$build/bin/orvu" "$build/gltf-table" --strict >"$build/gltf-table.md"; then
  cat "$build/gltf-table.md"
  exit 1
fi
tail -n 1 "$build/gltf-table.md"
