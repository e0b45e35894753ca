#!/usr/bin/env bash
# Times the module's whole run through the exports, as a host loads it, for the Linux library
# and for the 32-bit Windows DLL under Wine.
#
#   scripts/bench-module.sh [runs]            module_time, built for each platform, on a 1 M
#                                             triangle grid, the same grid shuffled, a sphere
#                                             and the real meshes that orvu reads among
#                                             assimp's test models in one buffer, by LNLN and
#                                             LS, the two libraries taking turns; one line per
#                                             run of module_time (the median and every run's
#                                             time in ms), and per mesh and method the DLL's
#                                             time over the library's, median of the turns'
#                                             ratios; default 5 runs per library, mesh, method
#                                             and turn, 3 turns
#   scripts/bench-module.sh --table [size...] stripify_bench's table (sizes among 100k 1M 4M)
#                                             with the DLL's row beside the module's
#
# LINTAVOR_THREADS, when set, reaches both libraries; MODELS_DIR names the real meshes'
# folder (default /usr/share/assimp/models).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j4 --target lintavor module_time stripify_bench mesh_buffer >/dev/null
cmake --preset windows -DLINTAVOR_BENCH=ON >/dev/null
cmake --build --preset windows -j4 --target lintavor module_time >/dev/null

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ "${1:-}" == "--table" ]]; then
  shift
  LINTAVOR_BENCH_DLL="$PWD/build/windows/bin/lintavor.dll" \
    LINTAVOR_BENCH_DLL_TIMER="$PWD/build/windows/bench/module_time.exe" \
    exec build/release/bench/stripify_bench "$@"
fi

runs=${1:-5}
so=build/release/bin/liblintavor.so
dll="Z:$PWD/build/windows/bin/lintavor.dll"
real=build/release/bench/real-meshes.tri
build/release/bench/mesh_buffer "$real" "${MODELS_DIR:-/usr/share/assimp/models}"
median() { sed 's/.*median \([0-9.]*\) ms.*/\1/'; }
for mesh in "grid 1000 500" "shuffled 1000 500" "sphere 500 1000" "file $real"; do
  for method in LNLN LS; do
    ratios=()
    for _ in 1 2 3; do
      # shellcheck disable=SC2086 # the mesh is two or three words
      a=$(build/release/bench/module_time "$so" $mesh "$runs" --method "$method")
      # shellcheck disable=SC2086
      b=$(wine build/windows/bench/module_time.exe "$dll" $mesh "$runs" --method "$method")
      printf '%s\n%s\n' "$a" "$b"
      ratios+=("$(awk -v a="$(median <<<"$a")" -v b="$(median <<<"$b")" 'BEGIN { printf "%.2f", b / a }')")
    done
    middle=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)
    label=${mesh%% *}
    [[ $label == file ]] && label="real meshes"
    echo "$label $method: DLL / .so $middle (turns: ${ratios[*]})"
  done
done
