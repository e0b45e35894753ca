#!/usr/bin/env bash
# scripts/test-install.sh [BUILD]: installs the C library of a built tree (build/release by
# default) into a scratch prefix and builds tests/consumer against it, through the CMake
# package (also in a C-only project, tests/consumer/c-only) and through pkg-config, and runs
# each; then makes the Debian packages with cpack, liblintavor0 and liblintavor-dev, checks
# what each holds and says, and does the same against the files both install together.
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

(cd "$build" && rm -rf package && cpack -G DEB > /dev/null 2>&1)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
runtime=$(ls "$build"/package/liblintavor0_*.deb)
dev=$(ls "$build"/package/liblintavor-dev_*.deb)

# has DEB FILE...: each file is in the package.
has() {
  local deb=$1 listing file
  shift
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for file in "$@"; do
    grep -qx "\./usr/$file" <<< "$listing" || { echo "$deb lacks /usr/$file" >&2; exit 1; }
  done
}
# field DEB NAME EXPECTED: the control field NAME is EXPECTED.
field() {
  local got
  got=$(dpkg-deb -f "$1" "$2")
  [ "$got" = "$3" ] || { echo "$1: $2 is '$got', not '$3'" >&2; exit 1; }
}
lib=lib/$multiarch
has "$runtime" "$lib/liblintavor.so.0" "$lib/liblintavor.so.$version" \
  share/doc/liblintavor0/copyright
has "$dev" include/lintavor/lintavor.h "$lib/liblintavor.a" "$lib/liblintavor.so" \
  "$lib/pkgconfig/lintavor.pc" "$lib/cmake/Lintavor/LintavorConfig.cmake" \
  share/doc/liblintavor-dev/copyright
# The runtime holds nothing but the library and its copyright file.
extra=$(dpkg-deb -c "$runtime" | awk '{print $6}' | grep -v '/$' |
  grep -vx -e "\./usr/$lib/liblintavor\.so\.0" -e "\./usr/$lib/liblintavor\.so\.$version" \
    -e '\./usr/share/doc/liblintavor0/copyright' || true)
[ -z "$extra" ] || { echo "$runtime also holds: $extra" >&2; exit 1; }
field "$runtime" Package liblintavor0
field "$runtime" Section libs
field "$dev" Package liblintavor-dev
field "$dev" Section libdevel
field "$dev" Depends "liblintavor0 (= $version)"
dpkg-deb -f "$runtime" Depends | grep -q 'libstdc++6' ||
  { echo "$runtime does not depend on the C++ runtime" >&2; exit 1; }
for deb in "$runtime" "$dev"; do
  [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] ||
    { echo "$deb has no long description" >&2; exit 1; }
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums > /dev/null
done
# orvu installs as a component of its own, in neither package.
for deb in "$runtime" "$dev"; do
  if dpkg-deb -c "$deb" | grep -q "orvu"; then echo "$deb holds orvu, which is no part of it" >&2; exit 1; fi
done
dpkg-deb --ctrl-tarfile "$runtime" | tar -xO ./shlibs | grep -q "^liblintavor 0 liblintavor0" ||
  { echo "$runtime has no shlibs entry" >&2; exit 1; }

# Both packages unpacked into one root, as dpkg installs them, and the consumer built there.
dpkg-deb -x "$runtime" "$scratch/deb"
dpkg-deb -x "$dev" "$scratch/deb"
consume "$scratch/deb/usr" "liblintavor0 and liblintavor-dev $version"
