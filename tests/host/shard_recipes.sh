#!/usr/bin/env bash
# The recipes of docs/batches.md, run: the Slurm array script with each task's variables
# set, and GNU parallel on this machine. Each must take every file of the library once.
# Usage: tests/host/shard_recipes.sh ORVU SCRATCH
set -euo pipefail
orvu=$1
scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/library"
for i in $(seq 1 24); do
  dir="$scratch/library/set$((i % 4))/part$((i % 3))"
  mkdir -p "$dir"
  printf 'ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 %d 1\n3 0 1 2\n' "$i" \
    > "$dir/mesh$i.ply"
done
(cd "$scratch/library" && find . -name '*.ply' | sed 's|^\./||' | sort) > "$scratch/expected"

# taken OUT: the inputs of every shard's JSON below OUT, relative to the library, sorted.
taken() {
  /usr/bin/python3 - "$scratch/library" "$1"/shard-*.json <<'PY'
import json, os, sys
library = sys.argv[1]
for path in sys.argv[2:]:
    for f in json.load(open(path))["files"]:
        assert f["status"] == "ok", f
        print(os.path.relpath(f["input"], library))
PY
}

check() {  # check NAME OUT
  taken "$2" | sort > "$scratch/$1.taken"
  if ! diff -u "$scratch/expected" "$scratch/$1.taken"; then
    echo "$1: the shards did not take every file once" >&2
    exit 1
  fi
  [ "$(ls "$2"/shard-*.json | wc -l)" -eq 3 ] || { echo "$1: not three shards" >&2; exit 1; }
  echo "$1: 3 shards took the $(wc -l < "$scratch/expected") files once each"
}

# Slurm: each array task as sbatch starts it, the script's arguments and the array's variables.
mkdir -p "$scratch/slurm"
for task in 3 1 2; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=3 SLURM_CPUS_PER_TASK=2 ORVU=$orvu \
    bash "$here/../../docs/batches/orvu-shards.sbatch" "$scratch/library" "$scratch/slurm" > /dev/null
done
check slurm "$scratch/slurm"
# A task run again skips what it wrote.
SLURM_ARRAY_TASK_ID=2 SLURM_ARRAY_TASK_COUNT=3 ORVU=$orvu \
  bash "$here/../../docs/batches/orvu-shards.sbatch" "$scratch/library" "$scratch/slurm" |
  grep -q " 0 ok, [0-9]* skipped, 0 failed" || { echo "slurm: a task run again redid files" >&2; exit 1; }

# GNU parallel, all shards at once on this machine.
mkdir -p "$scratch/parallel"
parallel --jobs 3 "$orvu" run "$scratch/library" -r -d "$scratch/parallel" --shard {}/3 \
  --jobs 2 -q --no-gui --json "$scratch/parallel/shard-{}.json" ::: 1 2 3
check parallel "$scratch/parallel"
