#!/usr/bin/env bash
# The Python package (python/): installed offline into a new virtual environment of Debian's
# Python (/usr/bin/python3, whose numpy, pybind11, meshio, Open3D, VTK and Dask are Debian's;
# the python3 of a pyenv on the PATH has none of them), a wheel made of it, and its tests:
# against the release build's C library on the golden corpus, bad inputs, threads, the
# adapters, a Dask cluster on the loopback address, the doctests, the wheel in another venv.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target lintavor_c_shared js_corpus_writer >/dev/null

venv=build/python-venv
wheels=build/python-wheel
rm -rf "$venv" "$wheels"
/usr/bin/python3 -m venv --system-site-packages "$venv"
# --no-index: nothing is fetched; numpy, setuptools and pybind11 are Debian's.
"$venv/bin/pip" install -q --no-index --no-build-isolation ./python
"$venv/bin/pip" wheel -q --no-index --no-build-isolation --no-deps -w "$wheels" ./python
LINTAVOR_WHEEL=$(echo "$wheels"/lintavor-*.whl) "$venv/bin/python" -m pytest -q -p no:cacheprovider python/tests

# Every test file again (but the one test that caps the address space, which
# AddressSanitizer's shadow memory cannot live under) on the extension built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the sanitizers' runtimes preloaded into
# Debian's Python: the folder, not a list, so that a new test file is checked too.
checked=build/python-sanitize-venv
rm -rf "$checked"
/usr/bin/python3 -m venv --system-site-packages "$checked"
LINTAVOR_SANITIZE=1 "$checked/bin/pip" install -q --no-index --no-build-isolation ./python
LINTAVOR_WHEEL=$(echo "$wheels"/lintavor-*.whl) \
  LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$checked/bin/python" -m pytest -q -p no:cacheprovider python/tests \
  -k "not running_out_of_memory"
