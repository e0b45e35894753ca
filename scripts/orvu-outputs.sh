#!/bin/bash
# Records what orvu writes for a set of mesh files, timings left out, so that two builds
# can be compared byte for byte:
#   scripts/orvu-outputs.sh BUILD/bin/orvu DIR [MESH...]
#   diff -r DIR_BEFORE DIR_AFTER
# Without MESH: the bundled mesh, tests/data and, when the Debian package assimp-testmodels is
# installed, its models of each format.
# Every run writes into the same scratch folder, so that paths in the outputs (and the
# relative URIs of glTF files) do not depend on DIR.
set -u
orvu=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  set -- "$root/data/torus_knot.ply"
  while IFS= read -r f; do set -- "$@" "$f"; done < <(
    find "$root/tests/data" /usr/share/assimp/models -type f \
      \( -iname '*.ply' -o -iname '*.obj' -o -iname '*.off' -o -iname '*.stl' \
         -o -iname '*.gltf' -o -iname '*.glb' \) 2>/dev/null | LC_ALL=C sort)
fi

scratch=$(mktemp -d /tmp/orvu-outputs.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home  # no kept setup
run=$scratch/run
mkdir -p "$HOME" "$out"

# The module seeds its strip colours from the wall clock: a fixed wall clock (the steady
# clock that timings and waits use is left alone) makes the colours, and so every output,
# the same from run to run.
cat >"$scratch/fixed_clock.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
int clock_gettime(clockid_t id, struct timespec* t) {
  static int (*real)(clockid_t, struct timespec*);
  if (id == CLOCK_REALTIME) {
    t->tv_sec = 1700000000;
    t->tv_nsec = 0;
    return 0;
  }
  if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  return real(id, t);
}
C
cc -shared -fPIC -O2 -o "$scratch/fixed_clock.so" "$scratch/fixed_clock.c" -ldl || exit 1
export LD_PRELOAD=$scratch/fixed_clock.so

untimed() {
  sed -E -e '/^time  /d' -e 's/"time_ms": \{[^}]*\}/"time_ms": {}/' \
    -e 's/"module_ms": [0-9.e+-]+/"module_ms": 0/' -e 's/, [0-9.]+ ms$//' "$@"
}

# One output per run, so that a format that refuses a mesh leaves the others recorded.
passes=(
  "ply|-o out.ply --json summary.json --png picture.png --size 160x120 --check"
  "ascii|--ascii -o out.ply"
  "obj|-o out.obj"
  "gltf|-o out.gltf"
  "glb|-o out.glb --strip-colors"
  "best|--method best --index-buffer restart --compare --json summary.json -o out.obj"
)
n=0
for mesh in "$@"; do
  n=$((n + 1))
  for pass in "${passes[@]}"; do
    rm -rf "$run" && mkdir -p "$run"
    read -r -a args <<<"${pass#*|}"
    (cd "$run" && "$orvu" run "$mesh" --no-gui "${args[@]}" >stdout 2>stderr; echo "exit $?" >>stdout)
    dest=$out/$(printf '%04d' $n)-${pass%%|*}
    mkdir -p "$dest"
    echo "$mesh" >"$dest/input"
    for f in "$run"/*; do
      case $f in
        *.json | */stdout) untimed "$f" >"$dest/$(basename "$f")" ;;
        *) cp -r "$f" "$dest/" ;;
      esac
    done
  done
done
echo "$n meshes recorded in $out"
