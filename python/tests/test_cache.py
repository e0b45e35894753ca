"""stripify_cache is the C library's cache strips, index for index, on the golden corpus, in
both forms, for 32- and 16-bit input and several cache sizes; bad cache sizes are refused."""
import numpy
import pytest

import lintavor
from conftest import grid


@pytest.mark.parametrize("cache_size", [3, 16, 32, 256])
def test_both_forms_are_the_c_librarys_on_the_golden_corpus(corpus, c_library, cache_size):
    for name, triangles, vertex_count in corpus:
        for form, joined in (("joined", True), ("restart", False)):
            buffer = lintavor.stripify_cache(triangles, vertex_count, cache_size, form=form)
            assert buffer.dtype == numpy.uint32
            numpy.testing.assert_array_equal(
                buffer, c_library.cache(triangles, vertex_count, cache_size, joined),
                err_msg=f"{name} {form}")


def test_uint16_input_goes_through_the_16_bit_functions(corpus, c_library):
    small = [(n, t, v) for n, t, v in corpus if v <= 0x10000]
    assert len(small) > 15
    for name, triangles, vertex_count in small:
        narrow = triangles.astype(numpy.uint16)
        for form, joined in (("joined", True), ("restart", False)):
            buffer = lintavor.stripify_cache(narrow, vertex_count, 16, form=form)
            assert buffer.dtype == numpy.uint16
            numpy.testing.assert_array_equal(
                buffer, c_library.cache(narrow, vertex_count, 16, joined, numpy.uint16),
                err_msg=f"{name} {form}")
            # The same strips as from the 32-bit input, 0xFFFF between them read as ~0.
            wide = buffer.astype(numpy.uint32)
            if form == "restart":
                wide[buffer == 0xFFFF] = 0xFFFFFFFF
            numpy.testing.assert_array_equal(
                wide, lintavor.stripify_cache(triangles, vertex_count, 16, form=form),
                err_msg=f"{name} {form}")


def test_every_triangle_comes_back_with_its_winding():
    triangles = grid(40, 30)
    for form in lintavor.FORMS:
        back = lintavor.unstripify(lintavor.stripify_cache(triangles, form=form, cache_size=12))
        # Each triangle as its rotation that starts at its smallest corner keeps its winding.
        def canonical(t):
            t = numpy.asarray(t)
            first = t.argmin(axis=1)
            return sorted(map(tuple, numpy.stack(
                [t[numpy.arange(len(t)), (first + k) % 3] for k in range(3)], 1).tolist()))
        assert canonical(back) == canonical(triangles), form


def test_a_restart_index_of_the_callers_own():
    triangles = grid(6, 6, numpy.uint16)
    buffer = lintavor.stripify_cache(triangles, form="restart", restart_index=999)
    numpy.testing.assert_array_equal(
        lintavor.unstripify(buffer, restart_index=999),
        lintavor.unstripify(lintavor.stripify_cache(triangles, form="restart")))
    with pytest.raises(ValueError, match="restart index"):
        lintavor.stripify_cache(triangles, form="restart", restart_index=3)
    with pytest.raises(ValueError, match="joined form has none"):
        lintavor.stripify_cache(triangles, restart_index=999)


@pytest.mark.parametrize("size, error", [
    (0, ValueError), (2, ValueError), (257, ValueError), (-16, ValueError), (2**40, ValueError),
    (16.0, TypeError), (True, TypeError), ("16", TypeError), (None, TypeError),
])
def test_bad_cache_sizes_are_refused(size, error):
    with pytest.raises(error, match="cache" if error is ValueError else "cache_size"):
        lintavor.stripify_cache(grid(2, 2), cache_size=size)


def test_the_bounds_of_the_cache_size_are_taken():
    for size in (lintavor.MIN_CACHE_SIZE, lintavor.MAX_CACHE_SIZE, numpy.int64(24)):
        assert lintavor.stripify_cache(grid(3, 3), cache_size=size).size > 0
