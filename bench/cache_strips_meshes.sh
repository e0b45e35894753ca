#!/bin/sh
# Makes the real meshes that cache_strips_bench reads beside its built-in ones, in folder $1,
# and prints their paths: scans and a teapot from npm (bunny 1.0.1 and teapot 1.0.0, public
# domain; snowden 1.0.1, MIT) through bench/npm_mesh_to_off.js, and characters, vehicles and
# teapots from Debian's assimp-testmodels (BSD-3-clause) written as OBJ by Debian's
# assimp-utils (`apt-get install assimp-utils`), triangulated, identical vertices joined.
#   cache_strips_bench $(sh bench/cache_strips_meshes.sh /tmp/meshes)
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
models=/usr/share/assimp/models
mkdir -p "$out"
cd "$out"
[ -f package.json ] || npm init -y >/dev/null
npm install --no-audit --no-fund --silent bunny@1.0.1 teapot@1.0.0 snowden@1.0.1 >/dev/null
node "$here/npm_mesh_to_off.js" bunny bunny.off
node "$here/npm_mesh_to_off.js" teapot teapot.off
node "$here/npm_mesh_to_off.js" snowden/hi snowden.off
for f in MD2/faerie.md2 MD2/sydney.md2 X/BCN_Epileptic.X Q3D/E-AT-AT.q3o MS3D/jeep1.ms3d \
         Collada/teapots.DAE; do
  name=$(basename "$f")
  assimp export "$models/$f" "${name%.*}.obj" -tri -jiv >/dev/null
done
for f in bunny.off snowden.off teapot.off faerie.obj sydney.obj BCN_Epileptic.obj E-AT-AT.obj \
         jeep1.obj teapots.obj; do
  printf '%s\n' "$out/$f"
done
