#!/usr/bin/env bash
# orvu's glTF outputs drawn beside their inputs by three.js in headless Chromium, picture
# against picture (tests/gltf-render/render.cjs), with orvu from the build folder given
# (default build/release, built if needed). About 15 s.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

scripts/deps.sh --render
echo "=== glTF render test: packages"
# make_fixtures.cjs comes from the glTF tests' folder, with its own packages.
npm ci --prefix tests/gltf --no-audit --no-fund
npm ci --prefix tests/gltf-render --no-audit --no-fund
if [[ ! -x "$build/bin/orvu" ]]; then
  cmake --preset "$(basename "$build")" >/dev/null
  cmake --build "$build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target orvu lintavor
fi
echo "=== glTF render test"
node tests/gltf-render/render.cjs "$build/bin/orvu" "$build/gltf-render"
