"""Builds lintavor._core: the binding and the C library's own sources, compiled together.

The C library is compiled from this repository's api/, engine/ and mesh/ sources, the very
lists their CMakeLists.txt give, so that the extension needs no CMake build first and its
strips are the C library's. The version is the one of the top CMakeLists.txt's project().
"""
import glob
import os
import re
import sys

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def project_version():
    match = re.search(r"project\(\s*Lintavor\s+VERSION\s+([0-9][0-9.]*)", read("CMakeLists.txt"))
    if match is None:
        sys.exit("setup.py: no project(Lintavor VERSION ...) line in CMakeLists.txt")
    return match.group(1)


def cmake_sources(path, target):
    """The .cpp files of add_library(target ...) in the CMakeLists.txt at path."""
    text = read(path)
    match = re.search(r"add_library\(\s*" + re.escape(target) + r"\b([^)]*)\)", text)
    if match is None:
        sys.exit(f"setup.py: no add_library({target} ...) in {path}")
    folder = os.path.dirname(path)
    sources = []
    for word in match.group(1).split():
        if not word.endswith(".cpp"):
            continue
        word = word.replace("${PROJECT_SOURCE_DIR}", ROOT)
        # setuptools takes sources only relative to this folder.
        sources.append(os.path.relpath(os.path.join(ROOT, folder, word), HERE))
    return sources


def library_sources():
    # lintavor_api_objects carries the parts of mesh/ the C library uses, its heap backend
    # included; the engine's Windows wait is not built on POSIX.
    return cmake_sources("api/CMakeLists.txt", "lintavor_api_objects") + cmake_sources(
        "engine/CMakeLists.txt", "lintavor_engine")


def library_headers():
    # The extension is built again when any of them changes, not only its sources.
    patterns = ["include/lintavor/*.h", "api/*.h", "engine/*.h", "mesh/*.h"]
    return sorted(os.path.relpath(path, HERE) for pattern in patterns
                  for path in glob.glob(os.path.join(ROOT, pattern)))


VERSION = project_version()

# LINTAVOR_SANITIZE=1: AddressSanitizer and UndefinedBehaviorSanitizer in the extension, for
# scripts/test-python.sh's checked run (Python itself then needs libasan preloaded). Built
# apart, in build-sanitize/, so that neither build takes the other's objects for its own.
SANITIZE = os.environ.get("LINTAVOR_SANITIZE") == "1"
SANITIZE_FLAGS = ["-fsanitize=address,undefined", "-fno-sanitize-recover=undefined",
                  "-fno-omit-frame-pointer"] if SANITIZE else []

extension = Pybind11Extension(
    "lintavor._core",
    ["src/core.cpp"] + library_sources(),
    include_dirs=[os.path.join(ROOT, "include"), ROOT],
    define_macros=[("LINTAVOR_VERSION", f'"{VERSION}"'), ("NDEBUG", None)],
    depends=library_headers() + ["../CMakeLists.txt", "../api/CMakeLists.txt",
                                 "../engine/CMakeLists.txt"],
    cxx_std=20,
    # The release build's flags, so that the extension runs the C library as fast as it does.
    extra_compile_args=["-O3", "-fvisibility=hidden", "-pthread"] + SANITIZE_FLAGS,
    extra_link_args=["-pthread"] + SANITIZE_FLAGS,
)

# The C library's sources are many small files: compiled side by side, four at a time unless
# LINTAVOR_BUILD_JOBS says otherwise.
ParallelCompile("LINTAVOR_BUILD_JOBS", default=4).install()

setup(version=VERSION, ext_modules=[extension],
      options={"build": {"build_base": "build-sanitize"}} if SANITIZE else {})
