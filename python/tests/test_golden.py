"""The package's strips are the C library's, index for index, on the golden corpus: every
mesh, every method, every form, and the colours of strips() for a seed."""
import numpy
import pytest

import lintavor


def test_the_installed_package_is_tested():
    assert "site-packages" in lintavor.__file__


@pytest.mark.parametrize("method", lintavor.METHODS)
def test_every_form_is_the_c_librarys_on_the_golden_corpus(corpus, c_library, method):
    value = int(lintavor.Method[method])
    for name, triangles, vertex_count in corpus:
        joined = lintavor.stripify(triangles, vertex_count, method)
        assert joined.dtype == numpy.uint32
        numpy.testing.assert_array_equal(
            joined, c_library.joined(triangles, vertex_count, value), err_msg=name)
        restart = lintavor.stripify(triangles, vertex_count, method, form="restart")
        numpy.testing.assert_array_equal(
            restart, c_library.stripify(triangles, vertex_count, value), err_msg=name)
        vertices, offsets, colors = lintavor.strips(triangles, vertex_count, method, seed=1)
        c_vertices, c_offsets, c_colors = c_library.strips(triangles, vertex_count, value, 1)
        numpy.testing.assert_array_equal(vertices, c_vertices, err_msg=name)
        numpy.testing.assert_array_equal(offsets, c_offsets, err_msg=name)
        # Bit for bit, not within a tolerance.
        numpy.testing.assert_array_equal(colors.view(numpy.uint32), c_colors.view(numpy.uint32),
                                         err_msg=name)
        numpy.testing.assert_array_equal(
            lintavor.unstripify(restart), c_library.unstripify(restart), err_msg=name)


def test_layouts_and_dtypes_give_the_same_strips(corpus, c_library):
    # One mesh per layout, so that every conversion runs on real meshes with its own shape.
    layouts = [
        lambda t: t.astype(numpy.int64),
        lambda t: t.reshape(-1).astype(numpy.int32),
        lambda t: numpy.asfortranarray(t),
        lambda t: numpy.repeat(t, 2, axis=0)[::2],
        lambda t: t.astype(">u4"),
        lambda t: t.astype(numpy.uint64),
        lambda t: t.tolist(),
    ]
    for i, (name, triangles, vertex_count) in enumerate(corpus):
        layout = layouts[i % len(layouts)]
        expected = c_library.joined(triangles, vertex_count, 3)
        numpy.testing.assert_array_equal(
            lintavor.stripify(layout(triangles), vertex_count), expected, err_msg=name)


def test_uint16_meshes_go_through_the_16_bit_functions(corpus, c_library):
    small = [(n, t, v) for n, t, v in corpus if v <= 0x10000]
    assert len(small) > 15
    for name, triangles, vertex_count in small:
        narrow = triangles.astype(numpy.uint16)
        for method in range(5):
            joined = lintavor.stripify(narrow, vertex_count, method)
            assert joined.dtype == numpy.uint16
            numpy.testing.assert_array_equal(
                joined, c_library.joined16(narrow, vertex_count, method), err_msg=name)
            # The 16-bit strips are the 32-bit ones.
            numpy.testing.assert_array_equal(
                joined, c_library.joined(triangles, vertex_count, method), err_msg=name)
            restart = lintavor.stripify(narrow, vertex_count, method, form="restart")
            assert restart.dtype == numpy.uint16
            numpy.testing.assert_array_equal(
                restart, c_library.stripify16(narrow, vertex_count, method), err_msg=name)
            vertices, offsets, colors = lintavor.strips(narrow, vertex_count, method, seed=7)
            c_vertices, c_offsets, c_colors = c_library.strips16(narrow, vertex_count, method, 7)
            assert vertices.dtype == numpy.uint16
            numpy.testing.assert_array_equal(vertices, c_vertices, err_msg=name)
            numpy.testing.assert_array_equal(offsets, c_offsets, err_msg=name)
            numpy.testing.assert_array_equal(colors.view(numpy.uint32),
                                             c_colors.view(numpy.uint32), err_msg=name)
            back = lintavor.unstripify(restart)
            assert back.dtype == numpy.uint16
            numpy.testing.assert_array_equal(back, c_library.unstripify16(restart),
                                             err_msg=name)


def test_the_default_vertex_count_is_the_largest_index_plus_one(corpus):
    for name, triangles, vertex_count in corpus[:12]:
        used = int(triangles.max()) + 1
        numpy.testing.assert_array_equal(
            lintavor.stripify(triangles), lintavor.stripify(triangles, used), err_msg=name)
