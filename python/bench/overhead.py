"""The package's call overhead over the C library: lintavor.stripify against the C library's
own call (liblintavor.so through ctypes, whose own cost per call is measured and taken off)
on the same triangles, in interleaved rounds; and threads of one process in parallel.

    build/python-venv/bin/python python/bench/overhead.py [build/release/lib/liblintavor.so]
"""
import concurrent.futures
import ctypes
import sys
import time

import numpy

import lintavor
from meshes import ROOT, grid, median_time, min_time, shuffled


def c_library(path):
    lib = ctypes.CDLL(str(path))
    u32p = ctypes.POINTER(ctypes.c_uint)
    lib.lintavor_stripify_joined.argtypes = [u32p, ctypes.POINTER(ctypes.c_size_t), u32p,
                                             ctypes.c_size_t, ctypes.c_size_t, ctypes.c_int]
    lib.lintavor_stripify.argtypes = lib.lintavor_stripify_joined.argtypes + [ctypes.c_uint]
    lib.lintavor_stripify_bound.argtypes = [ctypes.c_size_t]
    lib.lintavor_stripify_bound.restype = ctypes.c_size_t
    return lib


def c_call(lib, triangles, form):
    """The C call as a C program makes it: a destination of the bound's size, new for each
    call of a large mesh (its pages are touched afresh, as the package's result's are), the
    same for a small one (malloc gives the same warm block again)."""
    flat = triangles.reshape(-1)
    bound = lib.lintavor_stripify_bound(flat.size)
    written = ctypes.c_size_t()
    fn = lib.lintavor_stripify_joined if form == "joined" else lib.lintavor_stripify
    tail = [] if form == "joined" else [0xFFFFFFFF]
    rest = [ctypes.byref(written), flat.ctypes.data_as(ctypes.POINTER(ctypes.c_uint)),
            flat.size, int(flat.max()) + 1, 3] + tail
    if flat.size < 30000:
        out = numpy.empty(bound, numpy.uint32).ctypes.data_as(ctypes.POINTER(ctypes.c_uint))
        return lambda: fn(out, *rest)
    return lambda: fn(numpy.empty(bound, numpy.uint32).ctypes.data_as(
        ctypes.POINTER(ctypes.c_uint)), *rest)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "release" / "lib" / "liblintavor.so"
    lib = c_library(path)
    null = median_time(lambda: lib.lintavor_stripify_bound(3), 20001)
    print(f"ctypes' own cost per call (taken off the C times): {null * 1e6:.2f} µs")
    print("| mesh | triangles | form | input | C library | lintavor.stripify | overhead |")
    print("|---|---:|---|---|---:|---:|---:|")
    cases = [("grid", grid(25, 20), 500), ("grid", grid(1000, 500), 4),
             ("shuffled grid", shuffled(grid(1000, 500), 1), 4)]
    for name, triangles, runs in cases:
        for form in ("joined", "restart"):
            for label, given in (("uint32", triangles), ("int64", triangles.astype(numpy.int64))):
                c = c_call(lib, triangles, form)
                vertex_count = int(triangles.max()) + 1
                py = lambda: lintavor.stripify(given, vertex_count, "LNLN", form)
                assert numpy.array_equal(py(), lintavor.stripify(triangles, vertex_count, "LNLN", form))
                # Rounds in turn, so that both see the same machine; the fastest of each
                # round, as the others took the machine's other loads; the median round.
                c_times, py_times = [], []
                for _ in range(7):
                    c_times.append(min_time(c, runs) - null)
                    py_times.append(min_time(py, runs))
                ct, pt = sorted(c_times)[3], sorted(py_times)[3]
                small = len(triangles) < 10000
                unit, scale = ("µs", 1e6) if small else ("ms", 1e3)
                over = f"{(pt - ct) * 1e6:+.1f} µs" if small else f"{(pt / ct - 1) * 100:+.1f} %"
                print(f"| {name} | {len(triangles)} | {form} | {label} | {ct * scale:.1f} {unit} "
                      f"| {pt * scale:.1f} {unit} | {over} |")

    # Threads: 8 calls on 1, 2 and 4 Python threads, the library's own workers off so that
    # only the GIL's release shows.
    lintavor.set_threads(1)
    meshes = [shuffled(grid(500, 200), s) for s in range(8)]
    serial = None
    for threads in (1, 2, 4):
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            start = time.perf_counter()
            list(pool.map(lintavor.stripify, meshes))
            took = time.perf_counter() - start
        serial = serial or took
        print(f"8 calls of 200 000 triangles on {threads} thread(s): {took * 1e3:.0f} ms "
              f"({serial / took:.2f}x)")
    lintavor.set_threads(0)


if __name__ == "__main__":
    main()
