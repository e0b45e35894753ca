"""Calls from many threads at once (the GIL is released while the C library works) give the
results of the same calls one after another."""
import concurrent.futures

import numpy

import lintavor

from conftest import grid


def _work(mesh, method, form):
    return lintavor.stripify(mesh, method=method, form=form)


def test_a_thread_pool_gives_the_results_of_a_plain_loop(corpus):
    jobs = [(t, m, f) for _, t, _ in corpus for m in lintavor.METHODS[::2]
            for f in lintavor.FORMS]
    expected = [_work(*job) for job in jobs]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        # Twice over, in two orders, so that calls on the same array overlap too.
        results = list(pool.map(lambda job: _work(*job), jobs + jobs[::-1]))
    for got, want in zip(results, expected + expected[::-1]):
        numpy.testing.assert_array_equal(got, want)


def test_threads_share_one_input_array_and_its_other_dtypes():
    mesh = grid(200, 150)
    shapes = [mesh, mesh.astype(numpy.int64), mesh.astype(numpy.uint16), mesh.reshape(-1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        strips = list(pool.map(lambda t: lintavor.strips(t, method="LNLS", seed=3), shapes * 4))
        back = list(pool.map(
            lambda t: lintavor.unstripify(lintavor.stripify(t, form="restart")), shapes * 4))
    first = strips[0]
    for vertices, offsets, colors in strips:
        numpy.testing.assert_array_equal(vertices, first[0])
        numpy.testing.assert_array_equal(offsets, first[1])
        numpy.testing.assert_array_equal(colors, first[2])
    for triangles in back:
        numpy.testing.assert_array_equal(triangles, back[0])


def test_the_strips_do_not_depend_on_the_library_s_thread_count(corpus):
    meshes = [t for _, t, _ in corpus[::3]]
    try:
        lintavor.set_threads(1)
        expected = [lintavor.stripify(t, method="LNLS", form="restart") for t in meshes]
        for count in (2, 5, 16, 10**30, -(10**30), 0):
            lintavor.set_threads(count)
            with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
                got = list(pool.map(
                    lambda t: lintavor.stripify(t, method="LNLS", form="restart"), meshes))
            for a, b in zip(got, expected):
                numpy.testing.assert_array_equal(a, b)
    finally:
        lintavor.set_threads(0)
