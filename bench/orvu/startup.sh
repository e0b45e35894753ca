#!/usr/bin/env bash
# orvu's start-up as whole processes: `orvu --version` and a run on a tetrahedron, each RUNS
# times in a loop (mean per process), and a batch at --jobs 1 over Debian's assimp test
# models (the PLY, OBJ, OFF, STL and glTF files among them, most of them small).
# Usage: bench/orvu/startup.sh ORVU [RUNS]   (ORVU with its module beside it)
set -euo pipefail
orvu=$(realpath "$1")
runs=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n' > "$work/tet.off"

per_process() {  # mean milliseconds of one process of "$@"
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" > /dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo "scale=2; ($end - $start) / $runs / 1000000" | bc
}

echo "orvu --version:           $(per_process "$orvu" --version) ms"
echo "orvu run tet.off -q:      $(per_process "$orvu" run "$work/tet.off" -q --no-gui) ms"
mkdir "$work/in"
n=0
while IFS= read -r f; do
  cp "$f" "$work/in/$n-$(basename "$f")"
  n=$((n + 1))
done < <(find /usr/share/assimp/models -type f \
  \( -iname '*.ply' -o -iname '*.obj' -o -iname '*.off' -o -iname '*.stl' -o -iname '*.gltf' -o -iname '*.glb' \) | sort)
start=$(date +%s%N)
"$orvu" run "$work/in" -d "$work/out" --jobs 1 -q --no-gui > /dev/null 2>&1 || true
end=$(date +%s%N)
echo "batch of $n files, -j 1:  $(echo "scale=1; ($end - $start) / 1000000" | bc) ms"
