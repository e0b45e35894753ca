"""Triangle strips for indexed triangle meshes, from numpy arrays.

The strips are those of the Lintavor C library (and of the Lintavor module in its host),
index for index. Every call runs with the GIL released, so threads stripify in parallel.

>>> import numpy as np, lintavor
>>> quad = np.array([[0, 1, 2], [0, 2, 3]], dtype=np.uint32)
>>> lintavor.stripify(quad)
array([1, 2, 0, 3], dtype=uint32)
>>> lintavor.unstripify(lintavor.stripify(quad))
array([[1, 2, 0],
       [0, 2, 3]], dtype=uint32)

The adapters load only when asked for: ``lintavor.meshio``, ``lintavor.open3d`` and
``lintavor.vtk``.
"""

import enum
import operator

import numpy

from . import _core

__version__ = _core.__version__

#: The five selection methods, as the C library numbers them (LINTAVOR_RN .. LINTAVOR_LNLS).
Method = enum.IntEnum("Method", list(_core.METHOD_VALUES), module=__name__)
Method.__doc__ = """The selection methods: which neighbour a growing strip takes next.

RN the first free one, LNRN the one with the fewest free neighbours, LS one that needs no
swap vertex, LNLN a one-step look-ahead among the least connected, LNLS the least connected
needing no swap. LNLN and LNLS usually give the fewest indices.

>>> import lintavor
>>> lintavor.Method.LNLS, int(lintavor.Method.LNLS)
(<Method.LNLS: 4>, 4)
"""

#: The method names, in the order of their values.
METHODS = tuple(m.name for m in Method)

FORMS = ("joined", "restart")

_SIZE_MAX = 2**64 - 1


def _method(method):
    """The C library's number for a method given as a Method, a name or a number."""
    if isinstance(method, str):
        member = Method.__members__.get(method.upper())
        if member is None:
            raise ValueError(f"{_core.METHOD_ERROR}: {method!r}")
        return int(member)
    if isinstance(method, bool):
        raise TypeError("method must be a Method, a name or a number, not a bool")
    try:
        value = operator.index(method)
    except TypeError:
        raise TypeError(
            f"method must be a Method, a name or a number, not {type(method).__name__}"
        ) from None
    if value not in Method._value2member_map_:
        raise ValueError(f"{_core.METHOD_ERROR}: {value}")
    return value


def _integer(value, name, limit, too_large=None):
    """value as a Python int in [0, limit]: TypeError, ValueError (negative) or OverflowError."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not a bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None
    if number < 0:
        raise ValueError(f"{name} must not be negative: {number}")
    if number > limit:
        raise OverflowError(too_large or f"{name} {number} is past its limit {limit}")
    return number


def _array(value, name):
    if value is None:
        raise TypeError(f"{name} must be an integer array, not None")
    if isinstance(value, numpy.ndarray):
        return value
    array = numpy.asarray(value)
    # numpy makes float64 of an empty list; an empty list of indices is no float.
    return array.astype(numpy.uint32) if array.size == 0 and array.dtype.kind == "f" else array


def _vertex_count(vertex_count):
    if vertex_count is None:
        return None
    return _integer(vertex_count, "vertex_count", _SIZE_MAX, _core.TOO_LARGE_ERROR)


def _restart(restart_index, array):
    if restart_index is None:
        return None
    bits = 16 if array.dtype.kind == "u" and array.dtype.itemsize == 2 else 32
    return _integer(
        restart_index,
        "restart_index",
        2**bits - 1,
        f"restart_index {restart_index} does not fit the {bits}-bit indices of the result",
    )


def stripify(triangles, vertex_count=None, method="LNLN", form="joined", restart_index=None):
    """Covers a triangle list with strips and returns them as one index buffer.

    triangles is an integer array of shape (n, 3) or (3n,) of any integer dtype and layout
    (a C-contiguous uint32 array is read in place). vertex_count defaults to the largest
    index plus one. method is a Method, its name or its number. form "joined" gives one
    strip, the strips joined by degenerate seams that keep each strip's winding (for glTF
    and hardware without primitive restart); "restart" cuts them with restart_index
    (default the largest value of the result's dtype, 0xFFFFFFFF). The result is uint32, or
    uint16 for uint16 input.

    Raises TypeError for a non-integer array, ValueError for a wrong shape, a negative or
    out-of-range index, an unknown method or form, a restart_index a triangle uses;
    OverflowError past the C library's limits; MemoryError.

    >>> import numpy as np, lintavor
    >>> quads = np.array([[0, 1, 4], [0, 4, 3], [1, 2, 5], [1, 5, 4]])
    >>> lintavor.stripify(quads, method="LNLS")
    array([3, 0, 4, 1, 5, 2], dtype=uint32)
    >>> apart = [[0, 1, 2], [5, 6, 7]]
    >>> lintavor.stripify(apart, method=lintavor.Method.RN, form="restart").tolist()
    [1, 2, 0, 4294967295, 6, 7, 5]
    >>> lintavor.stripify(apart).tolist()
    [1, 2, 0, 0, 6, 6, 6, 7, 5]
    >>> lintavor.stripify(quads.astype(np.uint16), form="restart", restart_index=9)
    array([3, 0, 4, 1, 5, 2], dtype=uint16)
    >>> lintavor.stripify([[0, 1, 7]], vertex_count=4)
    Traceback (most recent call last):
    ValueError: an index is not below the vertex count
    """
    method = _method(method)
    if form not in FORMS:
        raise ValueError(f"form must be one of {', '.join(FORMS)}, not {form!r}")
    triangles = _array(triangles, "triangles")
    if form == "joined" and restart_index is not None:
        raise ValueError('restart_index is for form="restart"; the joined form has none')
    return _core.stripify(
        triangles,
        _vertex_count(vertex_count),
        method,
        form == "joined",
        _restart(restart_index, triangles),
    )


def _cache_size(cache_size):
    """cache_size as an int within the C library's 3 .. 256: TypeError or ValueError."""
    if isinstance(cache_size, bool):
        raise TypeError("cache_size must be an integer, not a bool")
    try:
        value = operator.index(cache_size)
    except TypeError:
        raise TypeError(
            f"cache_size must be an integer, not {type(cache_size).__name__}"
        ) from None
    if not MIN_CACHE_SIZE <= value <= MAX_CACHE_SIZE:
        raise ValueError(f"{_core.CACHE_SIZE_ERROR}: {value}")
    return value


#: The FIFO cache sizes that stripify_cache grows strips for.
MIN_CACHE_SIZE = 3
MAX_CACHE_SIZE = 256


def stripify_cache(triangles, vertex_count=None, cache_size=16, form="joined", restart_index=None):
    """Strips grown for a FIFO post-transform vertex cache, as one index buffer.

    Short strips, each running back along the one before while its vertices are still in a
    cache of cache_size entries (3 to 256; 16 or 32 for most GPUs), so that drawing them
    transforms about as few vertices as a cache-optimised triangle list at little more than
    half its indices. Every triangle without a repeated corner is drawn once, with its winding.
    The strips are the C library's (lintavor_stripify_cache and _joined, or their 16-bit
    forms for uint16 input), and the same on every run. form "joined" joins them with two
    repeated indices per seam (one when the next strip starts at the last index), each
    strip's first triangle written in the order that keeps its winding where it lands, so
    its strips may differ from those of form "restart", which cuts them with restart_index.
    triangles, vertex_count, restart_index and the result as in stripify.

    Raises ValueError for a cache_size outside 3 .. 256 and as stripify does otherwise;
    TypeError for a cache_size that is no integer.

    >>> import numpy as np, lintavor
    >>> quads = np.array([[0, 1, 4], [0, 4, 3], [1, 2, 5], [1, 5, 4]])
    >>> lintavor.stripify_cache(quads, form="restart").tolist()
    [3, 0, 4, 1, 5, 2]
    >>> lintavor.stripify_cache(quads.astype(np.uint16), cache_size=32).dtype
    dtype('uint16')
    >>> lintavor.stripify_cache(quads, cache_size=2)
    Traceback (most recent call last):
    ValueError: the cache size is not within 3 to 256: 2
    """
    cache_size = _cache_size(cache_size)
    if form not in FORMS:
        raise ValueError(f"form must be one of {', '.join(FORMS)}, not {form!r}")
    triangles = _array(triangles, "triangles")
    if form == "joined" and restart_index is not None:
        raise ValueError('restart_index is for form="restart"; the joined form has none')
    return _core.stripify_cache(
        triangles,
        _vertex_count(vertex_count),
        cache_size,
        form == "joined",
        _restart(restart_index, triangles),
    )


def strips(triangles, vertex_count=None, method="LNLN", seed=0):
    """The strips apart, with a colour each: (vertices, offsets, colors).

    Strip s is vertices[offsets[s]:offsets[s + 1]]; offsets (intp) has one entry more than
    there are strips, and colors (float32, one row per strip) holds r, g, b in [0.5, 5/6)
    and a = 0, drawn as the module draws them from a generator seeded with seed (0 to
    2**64 - 1): the same seed gives the same colours everywhere, and the strips never depend
    on it. vertices is uint32, or uint16 for uint16 input. Arguments and errors as in
    stripify.

    >>> import numpy as np, lintavor
    >>> vertices, offsets, colors = lintavor.strips([[0, 1, 2], [5, 6, 7]], seed=1)
    >>> [vertices[a:b].tolist() for a, b in zip(offsets[:-1], offsets[1:])]
    [[1, 2, 0], [6, 7, 5]]
    >>> colors.shape, colors.dtype
    ((2, 4), dtype('float32'))
    """
    method = _method(method)
    triangles = _array(triangles, "triangles")
    return _core.strips(
        triangles, _vertex_count(vertex_count), method, _integer(seed, "seed", _SIZE_MAX)
    )


def unstripify(buffer, restart_index=None):
    """The triangle list of a strip buffer, as an (n, 3) array of its dtype.

    buffer is a one-dimensional integer array as stripify gives it; strips are cut where it
    holds restart_index (default the largest value of its dtype, as in stripify). The odd
    triangles of each strip are flipped back to their winding; triangles with a repeated
    index (the swaps and seams of the strips, and degenerate input) are left out. The
    result is uint32, or uint16 for a uint16 buffer.

    >>> import numpy as np, lintavor
    >>> lintavor.unstripify(np.array([3, 0, 4, 1, 5, 2], dtype=np.uint16))
    array([[3, 0, 4],
           [4, 0, 1],
           [4, 1, 5],
           [5, 1, 2]], dtype=uint16)
    """
    buffer = _array(buffer, "buffer")
    return _core.unstripify(buffer, _restart(restart_index, buffer))


def set_threads(count):
    """Sets the threads every later call in this process may use, besides the calling one,
    for the phases whose result does not depend on them: 0 (or below) the default, the
    machine's hardware threads but at most 8; 1 none besides the calling thread; at most 16
    are used. The strips are the same whatever the count; a call that runs reads it once as
    it starts. The environment's LINTAVOR_THREADS is the module's, not read here.

    >>> import lintavor
    >>> lintavor.set_threads(1)
    >>> lintavor.stripify([[0, 1, 2]]).tolist()
    [1, 2, 0]
    >>> lintavor.set_threads(0)
    """
    if isinstance(count, bool):
        raise TypeError("count must be an integer, not a bool")
    try:
        count = operator.index(count)
    except TypeError:
        raise TypeError(f"count must be an integer, not {type(count).__name__}") from None
    # Any count below 0 is the default and any above 16 is 16: no int is refused.
    _core.set_threads(max(-1, min(count, 17)))


__all__ = [
    "FORMS",
    "MAX_CACHE_SIZE",
    "METHODS",
    "MIN_CACHE_SIZE",
    "Method",
    "stripify",
    "stripify_cache",
    "strips",
    "unstripify",
    "set_threads",
    "__version__",
]
