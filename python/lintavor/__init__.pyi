import enum
from typing import Literal, Optional, Tuple, Union

import numpy
import numpy.typing

__version__: str

class Method(enum.IntEnum):
    RN = 0
    LNRN = 1
    LS = 2
    LNLN = 3
    LNLS = 4

METHODS: Tuple[str, ...]
FORMS: Tuple[str, ...]
MIN_CACHE_SIZE: int
MAX_CACHE_SIZE: int

_MethodLike = Union[Method, str, int]
_Indices = numpy.typing.ArrayLike
_IndexArray = Union[numpy.ndarray[Tuple[int], numpy.dtype[numpy.uint32]],
                    numpy.ndarray[Tuple[int], numpy.dtype[numpy.uint16]]]

def stripify(
    triangles: _Indices,
    vertex_count: Optional[int] = None,
    method: _MethodLike = "LNLN",
    form: Literal["joined", "restart"] = "joined",
    restart_index: Optional[int] = None,
) -> _IndexArray: ...
def stripify_cache(
    triangles: _Indices,
    vertex_count: Optional[int] = None,
    cache_size: int = 16,
    form: Literal["joined", "restart"] = "joined",
    restart_index: Optional[int] = None,
) -> _IndexArray: ...
def strips(
    triangles: _Indices,
    vertex_count: Optional[int] = None,
    method: _MethodLike = "LNLN",
    seed: int = 0,
) -> Tuple[_IndexArray, numpy.ndarray[Tuple[int], numpy.dtype[numpy.intp]],
           numpy.ndarray[Tuple[int, int], numpy.dtype[numpy.float32]]]: ...
def unstripify(
    buffer: _Indices, restart_index: Optional[int] = None
) -> numpy.ndarray[Tuple[int, int], numpy.dtype[numpy.unsignedinteger]]: ...
def set_threads(count: int) -> None: ...
