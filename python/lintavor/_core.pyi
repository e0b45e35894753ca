from typing import Optional, Tuple

import numpy

__version__: str
MAX_TRIANGLES: int
MAX_VERTICES: int
MAX_VERTICES16: int
METHOD_VALUES: Tuple[Tuple[str, int], ...]
METHOD_ERROR: str
TOO_LARGE_ERROR: str
CACHE_SIZE_ERROR: str

def stripify(triangles: numpy.ndarray, vertex_count: Optional[int], method: int, joined: bool,
             restart_index: Optional[int]) -> numpy.ndarray: ...
def stripify_cache(triangles: numpy.ndarray, vertex_count: Optional[int], cache_size: int,
                   joined: bool, restart_index: Optional[int]) -> numpy.ndarray: ...
def strips(triangles: numpy.ndarray, vertex_count: Optional[int], method: int,
           seed: int) -> Tuple[numpy.ndarray, numpy.ndarray, numpy.ndarray]: ...
def unstripify(buffer: numpy.ndarray, restart_index: Optional[int]) -> numpy.ndarray: ...
def set_threads(count: int) -> None: ...
