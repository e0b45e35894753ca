#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# Builds the fuzz targets with clang (build-fuzz/, apart from the gcc build) and runs
# TARGET for SECONDS with one worker. The committed seeds in fuzz/corpus/TARGET start a
# working corpus in build-fuzz/corpus/TARGET that grows across runs; a finding lands in
# build-fuzz/findings/TARGET/ and makes the script exit non-zero.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: fuzz_main_module fuzz_setup fuzz_mesh_reader fuzz_gltf_reader fuzz_stripify" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${LINTAVOR_FUZZ_BUILD:-$root/build-fuzz}

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 > /dev/null
fi
ninja -C "$build" -j"${LINTAVOR_FUZZ_JOBS:-6}" "$target" > /dev/null

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
cd "$findings"
exec "$build/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -timeout=20 -artifact_prefix="$findings/" "$@" "$corpus" "$here/corpus/$target"
