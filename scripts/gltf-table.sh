#!/usr/bin/env bash
# Prints the table of docs/gltf-files.md: each glTF file of the tests' fixtures and of
# Debian's assimp-testmodels run through orvu (default method, .glb out), with the
# validator's findings, the sizes, the indices per triangle and what stayed a list.
# Usage: scripts/gltf-table.sh BUILD_DIR  (after npm ci --prefix tests/gltf)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
orvu=$build/bin/orvu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$root/tests/gltf/make_fixtures.cjs" "$work/fixtures" > /dev/null 2>&1
assimp=/usr/share/assimp/models/glTF2
files=(
  "fixtures|$work/fixtures/scene.gltf" "fixtures|$work/fixtures/big.glb"
  "fixtures|$work/fixtures/parts.gltf" "fixtures|$work/fixtures/draco.glb"
  "fixtures|$work/fixtures/meshopt.glb" "fixtures|$work/fixtures/meshopt.gltf"
  "assimp|$assimp/draco/2CylinderEngine.gltf"
  "assimp|$assimp/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"
  "assimp|$assimp/BoxTextured-glTF/BoxTextured.gltf"
  "assimp|$assimp/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf"
  "assimp|$assimp/simple_skin/simple_skin.gltf"
  "assimp|$assimp/textureTransform/TextureTransformTest.gltf"
  "assimp|$assimp/ClearCoat-glTF/ClearCoatTest.gltf"
  "generator|$assimp/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_06.gltf"
  "generator|$assimp/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_13.gltf"
)
echo "| file | source | validator in (E/W/I) | validator out (E/W/I) | new infos | bytes in | bytes out | indices per triangle in | out | kept as it was |"
echo "| --- | --- | --- | --- | --- | ---: | ---: | ---: | ---: | --- |"
n=0
for entry in "${files[@]}"; do
  source=${entry%%|*} input=${entry#*|}
  n=$((n + 1))
  out=$work/out$n.glb
  if ! "$orvu" run "$input" -o "$out" --no-gui > "$work/log" 2>&1; then
    echo "| $(basename "$input") | $source | refused: $(tail -n 1 "$work/log") |"
    continue
  fi
  triangles=$(awk '$1 == "triangles" {print $2}' "$work/log")
  kept=$(grep -c "kept as it was: strips would take" "$work/log" || true)
  a=$(node "$root/tests/gltf/figures.cjs" "$input") b=$(node "$root/tests/gltf/figures.cjs" "$out")
  A="$a" B="$b" T="$triangles" K="$kept" F="$(basename "$input")" S="$source" node -e '
    const a = JSON.parse(process.env.A), b = JSON.parse(process.env.B), t = Number(process.env.T);
    const fresh = b.info_codes.filter((c) => !a.info_codes.includes(c)).join(", ") || "none";
    const ewi = (x) => `${x.errors}/${x.warnings}/${x.infos}`;
    console.log(`| ${process.env.F} | ${process.env.S} | ${ewi(a)} | ${ewi(b)} | ${fresh} | ${a.size} | ${b.size} | ` +
      `${(a.indices / t).toFixed(2)} | ${(b.indices / t).toFixed(2)} | ${process.env.K} of ${b.primitives} |`);'
done
