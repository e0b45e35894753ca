#!/bin/bash
# One share of a mesh library per task of a Slurm job array: task K of N runs
# `orvu run LIBRARY -r -d OUT --shard K/N`. Submit with
#   sbatch --array=1-8 docs/batches/orvu-shards.sbatch /shared/meshes /shared/strips
# Each task takes its files by a hash of their paths below LIBRARY, so the tasks share no
# file, need no list made beforehand, and together take every file once. A task that is
# run again (a failed node, a time limit) skips the outputs it has already written.
#SBATCH --job-name=orvu-shards
#SBATCH --cpus-per-task=8
#SBATCH --output=orvu-shard-%a.log
set -euo pipefail
library=$1
out=$2
orvu=${ORVU:-orvu}
count=${SLURM_ARRAY_TASK_COUNT:?run as a job array (sbatch --array=1-N)}
"$orvu" run "$library" -r -d "$out" --shard "$SLURM_ARRAY_TASK_ID/$count" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" --skip-existing --no-gui \
  --json "$out/shard-$SLURM_ARRAY_TASK_ID-of-$count.json"
