#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Usage: scripts/deps.sh [--windows] [--aarch64] [--js] [--render]
#   --windows  the mingw-w64 cross compiler and Wine
#   --aarch64  the 64-bit Arm cross compiler, qemu-user to run its tests, and GoogleTest's
#              sources to build for it
#   --js       emscripten (with node-acorn for its optimizer), Chromium and the glTF sample
#              files for the JavaScript package's tests
#   --render   Chromium and the glTF sample files for the glTF render test
set -euo pipefail

# fluid: FLTK's CMake package refuses to load when the fluid binary it names is absent.
# help2man: orvu's man page is made from its help. parallel: the batch recipes' test.
# dpkg-dev: cpack's Debian package takes its dependencies from dpkg-shlibdeps.
packages=(cmake make ninja-build g++ pkg-config dpkg-dev libgtest-dev libbenchmark-dev libfltk1.3-dev fluid
  libmeshoptimizer-dev libdraco-dev assimp-testmodels libopenmesh-dev libcli11-dev libfast-float-dev libtinygltf-dev nlohmann-json3-dev libosmesa6-dev
  libpng-dev libx11-dev libxfixes-dev fonts-liberation xvfb xauth xdotool tmux x11-utils imagemagick openbox clang clang-format-14 libclang-rt-14-dev valgrind help2man parallel)
# The Python package (python/), built offline with Debian's Python, and what its adapters and
# tests use: meshio, Open3D, VTK, Dask.
packages+=(python3-dev python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11 pybind11-dev
  python3-numpy python3-pytest python3-meshio python3-open3d python3-vtk9 python3-distributed)
# Node.js and npm run the glTF tests' validator and second reader (tests/gltf/). Node.js may
# come from elsewhere with its own npm, which Debian's npm package conflicts with: ask for
# Debian's only when there is no npm at all.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
for option in "$@"; do
  case "$option" in
    --windows)
      # fonts-wine: Wine's own MS Sans Serif, the face the forms ask for (only recommended by wine).
      packages+=(g++-mingw-w64-i686 wine wine32:i386 fonts-wine) ;;
    --aarch64)
      packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
    --js)
      packages+=(emscripten node-acorn chromium assimp-testmodels) ;;
    --render)
      packages+=(chromium assimp-testmodels) ;;
    *)
      echo "deps.sh: unknown option $option" >&2
      exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
