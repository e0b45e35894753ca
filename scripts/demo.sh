#!/usr/bin/env bash
# Runs orvu, the host stand-in, on the bundled mesh: installs what is missing, builds the
# release preset, stripifies data/torus_knot.ply with the module, checks the strips, and
# writes the result, a picture and a JSON summary to build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release
cmake --build --preset release -j

out=build/demo
mkdir -p "$out"
build/release/bin/orvu run data/torus_knot.ply --check --no-gui \
  --png "$out/torus_knot.png" -o "$out/torus_knot.ply" -o "$out/torus_knot.obj" --json "$out/summary.json"

echo
echo "Results in $out/:"
echo "  torus_knot.png   the strips, each in its own colour"
echo "  torus_knot.ply   vertices, faces and the strips (tristrips element)"
echo "  torus_knot.obj   the triangles of the strips"
echo "  summary.json     the summary above"
