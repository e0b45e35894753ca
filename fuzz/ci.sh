#!/usr/bin/env bash
# fuzz/ci.sh: builds the fuzz targets with clang and runs each for a short time (15 s by
# default, LINTAVOR_FUZZ_SECONDS) on the committed seeds, about a minute in all. Exits
# non-zero when a target finds a crash, a leak, a timeout or a broken check; the input
# that did it is left in build-fuzz/findings/TARGET/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${LINTAVOR_FUZZ_BUILD:-$root/build-fuzz}
seconds=${LINTAVOR_FUZZ_SECONDS:-15}
targets=(fuzz_main_module fuzz_setup fuzz_mesh_reader fuzz_gltf_reader fuzz_stripify)

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 > /dev/null
fi
ninja -C "$build" -j"${LINTAVOR_FUZZ_JOBS:-6}" "${targets[@]}" > /dev/null

status=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch folder, so that the committed seeds stay as they are.
  scratch=$(mktemp -d)
  findings=$build/findings/$target
  mkdir -p "$findings"
  if (cd "$findings" && "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
        -artifact_prefix="$findings/" "$scratch" "$here/corpus/$target" > "$build/$target.ci.log" 2>&1); then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$build/$target.ci.log"), $(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$build/$target.ci.log" | tail -n 1)"
  else
    echo "fuzz $target: FINDING (log: $build/$target.ci.log)" >&2
    grep -E 'ERROR|finding:|runtime error|Test unit written' "$build/$target.ci.log" >&2 || true
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
