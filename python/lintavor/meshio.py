"""lintavor for meshio meshes (optional: needs meshio, imported only with this module).

>>> import meshio, numpy as np, lintavor.meshio
>>> mesh = meshio.Mesh(np.zeros((4, 3)), [("triangle", np.array([[0, 1, 2], [0, 2, 3]]))])
>>> lintavor.meshio.stripify_mesh(mesh)
array([1, 2, 0, 3], dtype=uint32)
"""

from __future__ import annotations

import os

import meshio as _meshio
import numpy

import lintavor


def triangles(mesh: _meshio.Mesh) -> numpy.ndarray:
    """All "triangle" cell blocks of a meshio.Mesh, in their order, as one (n, 3) array.

    Raises ValueError when the mesh has no triangle cells."""
    blocks = [block.data for block in mesh.cells if block.type == "triangle"]
    if not blocks:
        kinds = ", ".join(sorted({block.type for block in mesh.cells})) or "none"
        raise ValueError(f"the mesh has no triangle cells (cell types: {kinds})")
    return blocks[0] if len(blocks) == 1 else numpy.concatenate(blocks)


def stripify_mesh(mesh: _meshio.Mesh, method: lintavor.Method | str | int = "LNLN",
                  form: str = "joined", restart_index: int | None = None) -> numpy.ndarray:
    """The strips of a meshio.Mesh's triangles as one index buffer into mesh.points.

    meshio has no strip cell type, so the result is the index buffer lintavor.stripify
    gives (uint32; uint16 when the mesh's triangles are uint16), for mesh.points as they
    are: the vertex count is len(mesh.points). Other cell types are left out."""
    return lintavor.stripify(triangles(mesh), len(mesh.points), method, form, restart_index)


def strips_mesh(mesh: _meshio.Mesh, method: lintavor.Method | str | int = "LNLN",
                seed: int = 0) -> tuple[numpy.ndarray, numpy.ndarray, numpy.ndarray]:
    """lintavor.strips on a meshio.Mesh's triangles: (vertices, offsets, colors)."""
    return lintavor.strips(triangles(mesh), len(mesh.points), method, seed)


def stripify_file(path: str | os.PathLike, method: lintavor.Method | str | int = "LNLN",
                  form: str = "joined", restart_index: int | None = None) -> numpy.ndarray:
    """stripify_mesh on the mesh meshio reads from path (any format meshio reads).

    A plain function of a path, for a pool or a cluster to map over a folder of meshes:
    see examples/dask_folder.py."""
    return stripify_mesh(_meshio.read(path), method, form, restart_index)
