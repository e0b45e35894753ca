"""What the tests share: the C library itself (through ctypes) and the golden corpus's meshes.

Both come from the release build of this repository: build/release/lib/liblintavor.so and the
meshes js_corpus_writer writes for both packages' tests (scripts/test-python.sh builds them). LINTAVOR_C_LIBRARY
and LINTAVOR_CORPUS_WRITER name others. The tests import the installed package, never the
sources beside them.
"""
import ctypes
import json
import os
import pathlib
import subprocess

import numpy
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
RELEASE = ROOT / "build" / "release"


def _built(variable, default):
    path = pathlib.Path(os.environ.get(variable, default))
    if not path.exists():
        pytest.fail(f"{path} is missing: build the release preset first (scripts/test-python.sh)")
    return path


class CLibrary:
    """The C library's calls on numpy arrays, each buffer sized by its bound."""

    def __init__(self, path):
        lib = ctypes.CDLL(str(path))
        u32p = ctypes.POINTER(ctypes.c_uint)
        sizep = ctypes.POINTER(ctypes.c_size_t)
        size = ctypes.c_size_t
        lib.lintavor_stripify.argtypes = [u32p, sizep, u32p, size, size, ctypes.c_int, ctypes.c_uint]
        lib.lintavor_stripify_joined.argtypes = [u32p, sizep, u32p, size, size, ctypes.c_int]
        lib.lintavor_stripify_strips.argtypes = [
            u32p, sizep, ctypes.POINTER(ctypes.c_float), sizep, u32p, size, size, ctypes.c_int,
            ctypes.c_ulonglong,
        ]
        lib.lintavor_unstripify.argtypes = [u32p, u32p, size, ctypes.c_uint]
        lib.lintavor_unstripify.restype = size
        for name in ("lintavor_stripify_bound", "lintavor_strip_count_bound",
                     "lintavor_unstripify_bound"):
            getattr(lib, name).argtypes = [size]
            getattr(lib, name).restype = size
        u16p = ctypes.POINTER(ctypes.c_ushort)
        lib.lintavor_stripify16.argtypes = [u16p, sizep, u16p, size, size, ctypes.c_int,
                                            ctypes.c_ushort]
        lib.lintavor_stripify_joined16.argtypes = [u16p, sizep, u16p, size, size, ctypes.c_int]
        lib.lintavor_stripify_strips16.argtypes = [
            u16p, sizep, ctypes.POINTER(ctypes.c_float), sizep, u16p, size, size, ctypes.c_int,
            ctypes.c_ulonglong,
        ]
        lib.lintavor_unstripify16.argtypes = [u16p, u16p, size, ctypes.c_ushort]
        lib.lintavor_unstripify16.restype = size
        uint = ctypes.c_uint
        lib.lintavor_stripify_cache.argtypes = [u32p, sizep, u32p, size, size, uint, uint]
        lib.lintavor_stripify_cache_joined.argtypes = [u32p, sizep, u32p, size, size, uint]
        lib.lintavor_stripify_cache16.argtypes = [u16p, sizep, u16p, size, size, uint,
                                                  ctypes.c_ushort]
        lib.lintavor_stripify_cache_joined16.argtypes = [u16p, sizep, u16p, size, size, uint]
        self.lib = lib

    @staticmethod
    def _p(array, ctype=ctypes.c_uint):
        return array.ctypes.data_as(ctypes.POINTER(ctype))

    def _indices(self, indices, dtype=numpy.uint32):
        indices = numpy.ascontiguousarray(indices, dtype=dtype).reshape(-1)
        out = numpy.empty(self.lib.lintavor_stripify_bound(indices.size), dtype)
        return indices, out

    def stripify16(self, indices, vertex_count, method, restart=0xFFFF):
        indices, out = self._indices(indices, numpy.uint16)
        written = ctypes.c_size_t()
        code = self.lib.lintavor_stripify16(self._p(out, ctypes.c_ushort), ctypes.byref(written),
                                            self._p(indices, ctypes.c_ushort), indices.size,
                                            vertex_count, method, restart)
        assert code == 0
        return out[: written.value]

    def joined16(self, indices, vertex_count, method):
        indices, out = self._indices(indices, numpy.uint16)
        written = ctypes.c_size_t()
        code = self.lib.lintavor_stripify_joined16(
            self._p(out, ctypes.c_ushort), ctypes.byref(written),
            self._p(indices, ctypes.c_ushort), indices.size, vertex_count, method)
        assert code == 0
        return out[: written.value]

    def strips16(self, indices, vertex_count, method, seed):
        indices, vertices = self._indices(indices, numpy.uint16)
        bound = self.lib.lintavor_strip_count_bound(indices.size)
        offsets = numpy.empty(bound + 1, numpy.uintp)
        colors = numpy.empty(4 * bound, numpy.float32)
        count = ctypes.c_size_t()
        code = self.lib.lintavor_stripify_strips16(
            self._p(vertices, ctypes.c_ushort), self._p(offsets, ctypes.c_size_t),
            self._p(colors, ctypes.c_float), ctypes.byref(count),
            self._p(indices, ctypes.c_ushort), indices.size, vertex_count, method, seed)
        assert code == 0
        n = count.value
        return vertices[: offsets[n]], offsets[: n + 1], colors[: 4 * n].reshape(n, 4)

    def unstripify16(self, buffer, restart=0xFFFF):
        buffer = numpy.ascontiguousarray(buffer, dtype=numpy.uint16)
        out = numpy.empty(self.lib.lintavor_unstripify_bound(buffer.size), numpy.uint16)
        written = self.lib.lintavor_unstripify16(self._p(out, ctypes.c_ushort),
                                                 self._p(buffer, ctypes.c_ushort), buffer.size,
                                                 restart)
        return out[:written].reshape(-1, 3)

    def stripify(self, indices, vertex_count, method, restart=0xFFFFFFFF):
        indices, out = self._indices(indices)
        written = ctypes.c_size_t()
        code = self.lib.lintavor_stripify(self._p(out), ctypes.byref(written), self._p(indices),
                                          indices.size, vertex_count, method, restart)
        assert code == 0
        return out[: written.value]

    def joined(self, indices, vertex_count, method):
        indices, out = self._indices(indices)
        written = ctypes.c_size_t()
        code = self.lib.lintavor_stripify_joined(self._p(out), ctypes.byref(written),
                                                 self._p(indices), indices.size, vertex_count,
                                                 method)
        assert code == 0
        return out[: written.value]

    def strips(self, indices, vertex_count, method, seed):
        indices, vertices = self._indices(indices)
        bound = self.lib.lintavor_strip_count_bound(indices.size)
        offsets = numpy.empty(bound + 1, numpy.uintp)
        colors = numpy.empty(4 * bound, numpy.float32)
        count = ctypes.c_size_t()
        code = self.lib.lintavor_stripify_strips(
            self._p(vertices), self._p(offsets, ctypes.c_size_t), self._p(colors, ctypes.c_float),
            ctypes.byref(count), self._p(indices), indices.size, vertex_count, method, seed)
        assert code == 0
        n = count.value
        return vertices[: offsets[n]], offsets[: n + 1], colors[: 4 * n].reshape(n, 4)

    def cache(self, indices, vertex_count, cache_size, joined, dtype=numpy.uint32, restart=None):
        """lintavor_stripify_cache or _joined, or their 16-bit forms for a uint16 dtype."""
        narrow = dtype == numpy.uint16
        ctype = ctypes.c_ushort if narrow else ctypes.c_uint
        indices, out = self._indices(indices, dtype)
        written = ctypes.c_size_t()
        name = "lintavor_stripify_cache" + ("_joined" if joined else "") + ("16" if narrow else "")
        args = [self._p(out, ctype), ctypes.byref(written), self._p(indices, ctype), indices.size,
                vertex_count, cache_size]
        if not joined:
            args.append((0xFFFF if narrow else 0xFFFFFFFF) if restart is None else restart)
        code = getattr(self.lib, name)(*args)
        assert code == 0
        return out[: written.value]

    def unstripify(self, buffer, restart=0xFFFFFFFF):
        buffer = numpy.ascontiguousarray(buffer, dtype=numpy.uint32)
        out = numpy.empty(self.lib.lintavor_unstripify_bound(buffer.size), numpy.uint32)
        written = self.lib.lintavor_unstripify(self._p(out), self._p(buffer), buffer.size, restart)
        return out[:written].reshape(-1, 3)


@pytest.fixture(scope="session")
def c_library():
    return CLibrary(_built("LINTAVOR_C_LIBRARY", RELEASE / "lib" / "liblintavor.so"))


@pytest.fixture(scope="session")
def corpus(tmp_path_factory):
    """The golden corpus: (name, triangles as an (n, 3) uint32 array, vertex count) in order."""
    writer = _built("LINTAVOR_CORPUS_WRITER", RELEASE / "tests" / "js" / "js_corpus_writer")
    folder = tmp_path_factory.mktemp("corpus")
    subprocess.run([str(writer), str(folder)], check=True)
    meshes = []
    for entry in json.loads((folder / "corpus.json").read_text()):
        indices = numpy.fromfile(folder / entry["file"], dtype="<u4").astype(numpy.uint32)
        meshes.append((entry["mesh"], indices.reshape(-1, 3), entry["vertexCount"]))
    assert len(meshes) > 20
    return meshes


def grid(w, h, dtype=numpy.uint32):
    """w by h quads, two triangles each, as an (n, 3) array."""
    a = (numpy.arange(h)[:, None] * (w + 1) + numpy.arange(w)[None, :]).reshape(-1)
    b, d = a + 1, a + w + 1
    c = d + 1
    return numpy.stack([numpy.stack([a, b, c], 1), numpy.stack([a, c, d], 1)], 1).reshape(-1, 3).astype(dtype)
