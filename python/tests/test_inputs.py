"""What the functions accept and what they raise: a table of bad inputs with the exception a
Python user expects and its message, the copies made and not made, and memory running out."""
import subprocess
import sys
import textwrap
import tracemalloc

import numpy
import pytest

import lintavor

from conftest import grid

MAX_TRIANGLES = 357913939
T = numpy.array([[0, 1, 2], [0, 2, 3]], dtype=numpy.uint32)


def huge(shape, dtype=numpy.uint32, value=0):
    """A view of shape that holds one value: no memory behind its size."""
    return numpy.broadcast_to(numpy.array(value, dtype), shape)


BAD_CALLS = [
    # (call, exception, part of the message)
    (lambda: lintavor.stripify(None), TypeError, "not None"),
    (lambda: lintavor.stripify(1.5), TypeError, "integer array"),
    (lambda: lintavor.stripify(T.astype(numpy.float32)), TypeError, "float32"),
    (lambda: lintavor.stripify(numpy.array([[0, 1, None]])), TypeError, "object"),
    (lambda: lintavor.stripify(T.astype(bool)), TypeError, "bool"),
    (lambda: lintavor.stripify("012"), TypeError, "integer array"),
    (lambda: lintavor.stripify(T.astype(numpy.complex64)), TypeError, "complex"),
    (lambda: lintavor.stripify(numpy.array(5)), ValueError, "not ()"),
    (lambda: lintavor.stripify(numpy.zeros((2, 4), int)), ValueError, "not (2, 4)"),
    (lambda: lintavor.stripify(numpy.zeros((2, 3, 1), int)), ValueError, "(n, 3) or (3n,)"),
    (lambda: lintavor.stripify(numpy.arange(4)), ValueError, "not a multiple of 3"),
    (lambda: lintavor.stripify([[0, 1, 2], [3]]), ValueError, ""),
    (lambda: lintavor.stripify([[0, 1, -1]]), ValueError, "negative index: -1 at flat position 2"),
    (lambda: lintavor.stripify(numpy.array([[0, -5, 1]], numpy.int8)), ValueError, "negative"),
    (lambda: lintavor.stripify([[0, 1, 2**40]]), ValueError, "past 32 bits"),
    (lambda: lintavor.stripify(numpy.array([[0, 1, 2], [3, -4, 5]])[:, ::-1]), ValueError,
     "-4 at flat position 4"),
    (lambda: lintavor.stripify(numpy.array([0, 1, 2, 3, 4, -5])[::-1]), ValueError,
     "-5 at flat position 0"),
    (lambda: lintavor.stripify(huge((MAX_TRIANGLES // 64, 3), numpy.int64, -1)), ValueError,
     "negative index: -1 at flat position 0"),
    (lambda: lintavor.stripify([[0, 1, 5]], vertex_count=3), ValueError, "not below the vertex"),
    (lambda: lintavor.stripify(T, vertex_count=-1), ValueError, "negative"),
    (lambda: lintavor.stripify(T, vertex_count=1.0), TypeError, "float"),
    (lambda: lintavor.stripify(T, vertex_count=2**31), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.stripify(T, vertex_count=2**70), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.stripify([[0, 1, 2**32 - 1]]), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.stripify(T, method="XX"), ValueError, "method is not one of"),
    (lambda: lintavor.stripify(T, method=5), ValueError, "method is not one of"),
    (lambda: lintavor.stripify(T, method=-1), ValueError, "method is not one of"),
    (lambda: lintavor.stripify(T, method=None), TypeError, "NoneType"),
    (lambda: lintavor.stripify(T, method=3.0), TypeError, "float"),
    (lambda: lintavor.stripify(T, method=True), TypeError, "bool"),
    (lambda: lintavor.stripify(T, form="strips"), ValueError, "joined, restart"),
    (lambda: lintavor.stripify(T, restart_index=7), ValueError, 'form="restart"'),
    (lambda: lintavor.stripify(T, form="restart", restart_index=2), ValueError, "restart index"),
    (lambda: lintavor.stripify(T, form="restart", restart_index=-1), ValueError, "negative"),
    (lambda: lintavor.stripify(T, form="restart", restart_index=2**32), OverflowError, "32-bit"),
    (lambda: lintavor.stripify(T.astype(numpy.uint16), form="restart", restart_index=2**16),
     OverflowError, "16-bit"),
    (lambda: lintavor.stripify(huge((MAX_TRIANGLES + 1, 3))), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.stripify(huge((3 * 2**60,), numpy.int16)), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.stripify(T.astype(numpy.uint16), vertex_count=2**16 + 1), OverflowError,
     "vertices"),
    (lambda: lintavor.strips(T.astype(numpy.uint16), vertex_count=2**16 + 1), OverflowError,
     "vertices"),
    (lambda: lintavor.stripify(T.astype(numpy.uint16), vertex_count=2), ValueError,
     "not below the vertex count"),
    (lambda: lintavor.set_threads(2.0), TypeError, "float"),
    (lambda: lintavor.set_threads(None), TypeError, "NoneType"),
    (lambda: lintavor.stripify(huge((2**40, 3), numpy.uint16)), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.strips(T, seed=-1), ValueError, "negative"),
    (lambda: lintavor.strips(T, seed=2**64), OverflowError, "seed"),
    (lambda: lintavor.strips(T, seed="1"), TypeError, "str"),
    (lambda: lintavor.strips(None), TypeError, "not None"),
    (lambda: lintavor.strips([[0, 1, -2]]), ValueError, "negative"),
    (lambda: lintavor.strips(huge((MAX_TRIANGLES + 1, 3))), OverflowError, "more than 357913939 triangles"),
    (lambda: lintavor.strips(T, method="lnlx"), ValueError, "method"),
    (lambda: lintavor.unstripify(None), TypeError, "not None"),
    (lambda: lintavor.unstripify(numpy.zeros(6)), TypeError, "float64"),
    (lambda: lintavor.unstripify(numpy.array(3)), ValueError, "one-dimensional"),
    (lambda: lintavor.unstripify(T), ValueError, "one-dimensional"),
    (lambda: lintavor.unstripify([0, 1, -2]), ValueError, "negative"),
    (lambda: lintavor.unstripify([0, 1, 2**33]), ValueError, "past 32 bits"),
    (lambda: lintavor.unstripify([0, 1, 2], restart_index=2**32), OverflowError, "32-bit"),
    (lambda: lintavor.unstripify(huge((2**62,), numpy.uint8)), OverflowError, "too long"),
]


@pytest.mark.parametrize("call, exception, message", BAD_CALLS)
def test_bad_input_raises_what_python_users_expect(call, exception, message):
    with pytest.raises(exception) as raised:
        call()
    assert message in str(raised.value)


def test_a_failed_call_leaves_the_next_one_right():
    expected = lintavor.stripify(T)
    for call, exception, _ in BAD_CALLS:
        with pytest.raises(exception):
            call()
    numpy.testing.assert_array_equal(lintavor.stripify(T), expected)


GOOD_INPUTS = [
    T,
    T.reshape(-1),
    T.tolist(),
    tuple(map(tuple, T.tolist())),
    T.astype(numpy.int8),
    T.astype(numpy.uint8),
    T.astype(numpy.int16),
    T.astype(numpy.int64),
    T.astype(numpy.uint64),
    T.astype(">i8"),
    T.astype(">u4"),
    numpy.asfortranarray(T),
    numpy.repeat(T, 3, axis=1)[:, ::3],
    T[::-1][::-1],
]


@pytest.mark.parametrize("triangles", GOOD_INPUTS, ids=range(len(GOOD_INPUTS)))
def test_any_integer_layout_gives_the_strips_of_the_uint32_array(triangles):
    for method in lintavor.METHODS:
        out = lintavor.stripify(triangles, method=method, form="restart")
        assert out.dtype == numpy.uint32
        numpy.testing.assert_array_equal(out, lintavor.stripify(T, method=method, form="restart"))


def test_uint16_of_any_layout_and_byte_order_gives_the_native_uint16_strips():
    t = grid(7, 4, numpy.uint16)
    expected = lintavor.stripify(t, form="restart")
    assert expected.dtype == numpy.uint16
    for triangles in (t.astype(">u2"), numpy.asfortranarray(t), numpy.repeat(t, 2, axis=0)[::2],
                      t.reshape(-1)):
        out = lintavor.stripify(triangles, form="restart")
        assert out.dtype == numpy.uint16
        numpy.testing.assert_array_equal(out, expected)
        numpy.testing.assert_array_equal(lintavor.unstripify(out.astype(">u2")),
                                         lintavor.unstripify(expected))


def test_methods_may_be_given_as_member_name_or_number():
    by_member = [lintavor.stripify(grid(6, 5), method=m).tolist() for m in lintavor.Method]
    assert by_member == [lintavor.stripify(grid(6, 5), method=m.name.lower()).tolist()
                         for m in lintavor.Method]
    assert by_member == [lintavor.stripify(grid(6, 5), method=numpy.int64(m)).tolist()
                         for m in lintavor.Method]
    assert [int(m) for m in lintavor.Method] == [0, 1, 2, 3, 4]
    assert lintavor.METHODS == ("RN", "LNRN", "LS", "LNLN", "LNLS")


def test_empty_input_gives_empty_results():
    for triangles in ([], numpy.zeros((0, 3), numpy.uint16), numpy.zeros(0, numpy.int64)):
        out = lintavor.stripify(triangles)
        assert out.size == 0
        vertices, offsets, colors = lintavor.strips(triangles)
        assert (vertices.size, offsets.tolist(), colors.shape) == (0, [0], (0, 4))
        assert lintavor.unstripify(out).shape == (0, 3)
    assert lintavor.unstripify([]).shape == (0, 3)


def _peak_numpy_bytes(call):
    tracemalloc.start()
    try:
        call()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def test_c_contiguous_uint32_input_is_read_in_place():
    triangles = grid(300, 200)
    size = triangles.nbytes
    # numpy's allocations are traced: the result's buffer (its bound, twice the input) and,
    # for input the C library cannot read as it is, the copy.
    in_place = _peak_numpy_bytes(lambda: lintavor.stripify(triangles))
    copied = _peak_numpy_bytes(lambda: lintavor.stripify(triangles.astype(numpy.int32)))
    assert in_place < 2 * size + size // 2
    assert copied >= 3 * size
    # The result is the caller's to keep: no view of the input.
    out = lintavor.stripify(triangles)
    assert not numpy.shares_memory(out, triangles)


def test_the_input_is_left_unchanged():
    for triangles in (grid(20, 10), grid(20, 10, numpy.int64), grid(20, 10, numpy.uint16)):
        before = triangles.copy()
        lintavor.stripify(triangles, form="restart")
        lintavor.strips(triangles)
        numpy.testing.assert_array_equal(triangles, before)


def test_running_out_of_memory_raises_memory_error_and_the_process_goes_on():
    # In a process of its own, its address space capped just above what it holds before the
    # call: the C library's allocator fails and the call reports it as MemoryError.
    script = textwrap.dedent("""
        import resource, numpy, lintavor
        a = (numpy.arange(1000)[:, None] * 1001 + numpy.arange(1000)[None, :]).reshape(-1)
        t = numpy.stack([a, a + 1, a + 1002, a, a + 1002, a + 1001], 1).reshape(-1, 3)
        t = t.astype(numpy.uint32)
        with open("/proc/self/statm") as f:
            pages = int(f.read().split()[0])
        cap = pages * resource.getpagesize() + 80 * 2**20
        resource.setrlimit(resource.RLIMIT_AS, (cap, resource.RLIM_INFINITY))
        for call in (lambda: lintavor.stripify(t), lambda: lintavor.strips(t)):
            try:
                call()
                print("no error")
            except MemoryError as e:
                print("MemoryError:", e)
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        print(lintavor.stripify([[0, 1, 2]]).tolist())
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert len(lines) == 3 and lines[0].startswith("MemoryError") and lines[1].startswith(
        "MemoryError"), run.stdout
    assert lines[2] == "[1, 2, 0]"
