"""The benchmarks' meshes, as (n, 3) uint32 arrays: grids, shuffled grids, the bundled torus
knot. Deterministic, so that every run times the same triangles."""
import pathlib

import numpy

ROOT = pathlib.Path(__file__).resolve().parents[2]


def grid(w, h):
    """w by h quads, two triangles each, row by row (as the C++ benchmarks' Grid)."""
    a = (numpy.arange(h)[:, None] * (w + 1) + numpy.arange(w)[None, :]).reshape(-1)
    b, d = a + 1, a + w + 1
    c = d + 1
    t = numpy.stack([numpy.stack([a, b, c], 1), numpy.stack([a, c, d], 1)], 1)
    return numpy.ascontiguousarray(t.reshape(-1, 3), dtype=numpy.uint32)


def shuffled(triangles, seed):
    """The triangles in a random order, each turned by a random rotation (winding kept)."""
    rng = numpy.random.default_rng(seed)
    t = triangles[rng.permutation(len(triangles))]
    turn = rng.integers(0, 3, len(t))
    rows = numpy.arange(len(t))[:, None]
    return numpy.ascontiguousarray(t[rows, (turn[:, None] + numpy.arange(3)) % 3])


def torus_knot():
    import meshio
    mesh = meshio.read(ROOT / "data" / "torus_knot.ply")
    return numpy.ascontiguousarray(mesh.cells_dict["triangle"], dtype=numpy.uint32)


def median_time(call, runs):
    import time
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return sorted(times)[len(times) // 2]


def min_time(call, runs):
    import time
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best
