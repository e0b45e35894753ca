#!/usr/bin/env bash
# scripts/test-install.sh [BUILD]: installs the C library of a built tree (build/release by
# default) into a scratch prefix and builds tests/consumer against it, through the CMake
# package (also in a C-only project, tests/consumer/c-only) and through pkg-config, and runs
# each; then makes the Debian package with
# cpack, checks what it holds and does the same against the files it installs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# consume ROOT NAME: the consumer built and run against the prefix ROOT, both ways.
consume() {
  local root=$1 name=$2 libdir
  cmake -S tests/consumer -B "$scratch/$name-cmake" -DCMAKE_PREFIX_PATH="$root" > /dev/null
  cmake --build "$scratch/$name-cmake" > /dev/null
  "$scratch/$name-cmake/consumer"
  "$scratch/$name-cmake/consumer_static"
  cmake -S tests/consumer/c-only -B "$scratch/$name-c-only" -DCMAKE_PREFIX_PATH="$root" > /dev/null
  cmake --build "$scratch/$name-c-only" > /dev/null
  "$scratch/$name-c-only/consumer_c_static"
  export PKG_CONFIG_PATH=$(dirname "$(find "$root" -name lintavor.pc)")
  libdir=$(pkg-config --variable=libdir lintavor)
  # shellcheck disable=SC2046 # the flags are separate words
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror tests/consumer/main.c $(pkg-config --cflags --libs lintavor) \
    -Wl,-rpath,"$libdir" -o "$scratch/$name-pkg-config"
  "$scratch/$name-pkg-config"
  echo "consumer against $name: CMake package and pkg-config builds run"
}

cmake --install "$build" --prefix "$scratch/tree" > /dev/null
consume "$scratch/tree" "installed tree"
# orvu from the PATH's link, with its module beside its program and its man page.
"$scratch/tree/bin/orvu" --version | grep -q "^orvu " || { echo "installed orvu does not run" >&2; exit 1; }
"$scratch/tree/bin/orvu" about --no-gui > /dev/null || { echo "installed orvu lacks its module" >&2; exit 1; }
grep -q '^\.SH "ORVU RUN"' "$scratch/tree/share/man/man1/orvu.1" ||
  { echo "the installed man page lacks orvu run" >&2; exit 1; }

(cd "$build" && cpack -G DEB > /dev/null 2>&1)
deb=$(ls "$build"/package/*.deb)
listing=$(dpkg-deb -c "$deb")
for file in include/lintavor/lintavor.h lib/liblintavor.a lib/liblintavor.so.0 \
    lib/pkgconfig/lintavor.pc lib/cmake/Lintavor/LintavorConfig.cmake; do
  grep -q "\./usr/$file" <<< "$listing" || { echo "$deb lacks /usr/$file" >&2; exit 1; }
done
if grep -q "orvu" <<< "$listing"; then echo "$deb holds orvu, which is no part of it" >&2; exit 1; fi
dpkg-deb -x "$deb" "$scratch/deb"
consume "$scratch/deb/usr" "$(basename "$deb")"
