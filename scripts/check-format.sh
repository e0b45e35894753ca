#!/usr/bin/env bash
# Fails when a committed C or C++ source is not in the layout of .clang-format, and names
# each such file. Usage: scripts/check-format.sh [path...]   (default: every committed
# source outside fuzz/corpus). Pinned to clang-format 14: other versions lay out a few
# constructs differently. To fix a file: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found (Debian package clang-format-14)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- "${@:-.}" ':!:fuzz/corpus' | grep -E '\.(c|cc|cpp|h|hpp)$' || true)
unformatted=0
for f in "${files[@]}"; do
  if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
    echo "not formatted: $f"
    unformatted=$((unformatted + 1))
  fi
done
echo "check-format: ${#files[@]} files, ${unformatted} not formatted"
[[ $unformatted -eq 0 ]]
