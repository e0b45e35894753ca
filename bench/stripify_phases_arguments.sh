#!/usr/bin/env bash
# stripify_phases' command line: the usage on request, a refusal with the usage for what
# names no mesh (before any mesh is made), and a small run of each kind.
#   stripify_phases_arguments.sh PATH_TO_STRIPIFY_PHASES
set -u
bin=$1
failures=0

# expect STATUS PATTERN ARGS...: the exit status and a line of the output (both streams).
expect() {
  local status=$1 pattern=$2
  shift 2
  local out got
  out=$("$bin" "$@" 2>&1)
  got=$?
  if [[ $got -ne $status ]] || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: stripify_phases $*: status $got (expected $status), output:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

expect 0 '^usage: stripify_phases' --help
expect 0 '^usage: stripify_phases' -h
for bad in "0" "--help 10" "10 --help" "abc" "10x" "-5" "10 10 0" "10 10 1001" "10 10 3 cube" \
  "2 2 3 sphere" "1 3 1 sphere" "1 2 1 bipyramid" "400000000 1" "20000 20000" \
  "10 10 3 grid extra"; do
  # shellcheck disable=SC2086  # the case's words are the arguments
  expect 2 '^usage: stripify_phases' $bad
done
expect 0 '^shuffled grid, 12 triangles' 3 2 1
expect 0 '^sphere, 6 triangles' 2 3 1 sphere
expect 0 '^bipyramid, 6 triangles' 1 3 1 bipyramid

[[ $failures -eq 0 ]] || exit 1
echo "stripify_phases arguments: all cases hold"
