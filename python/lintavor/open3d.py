"""lintavor for Open3D triangle meshes (optional: needs open3d, imported only with this module).

>>> import numpy as np, open3d, lintavor.open3d
>>> mesh = open3d.geometry.TriangleMesh(open3d.utility.Vector3dVector(np.zeros((4, 3))),
...                                     open3d.utility.Vector3iVector([[0, 1, 2], [0, 2, 3]]))
>>> lintavor.open3d.stripify_mesh(mesh)
array([1, 2, 0, 3], dtype=uint32)
>>> lintavor.open3d.triangle_mesh(mesh, lintavor.open3d.stripify_mesh(mesh)).triangles
std::vector<Eigen::Vector3i> with 2 elements.
Use numpy.asarray() to access data.
"""

from __future__ import annotations

import numpy
import numpy.typing
import open3d as _open3d

import lintavor


def stripify_mesh(mesh: _open3d.geometry.TriangleMesh,
                  method: lintavor.Method | str | int = "LNLN",
                  form: str = "joined", restart_index: int | None = None) -> numpy.ndarray:
    """The strips of an open3d.geometry.TriangleMesh as one uint32 index buffer into its
    vertices (the vertex count is len(mesh.vertices)).

    Open3D draws triangle lists only: the buffer is for what draws strips (a GPU index
    buffer, glTF). triangle_mesh turns one back into a TriangleMesh."""
    return lintavor.stripify(numpy.asarray(mesh.triangles), len(mesh.vertices), method, form,
                             restart_index)


def strips_mesh(mesh: _open3d.geometry.TriangleMesh,
                method: lintavor.Method | str | int = "LNLN",
                seed: int = 0) -> tuple[numpy.ndarray, numpy.ndarray, numpy.ndarray]:
    """lintavor.strips on an open3d.geometry.TriangleMesh: (vertices, offsets, colors)."""
    return lintavor.strips(numpy.asarray(mesh.triangles), len(mesh.vertices), method, seed)


def triangle_mesh(mesh: _open3d.geometry.TriangleMesh, buffer: numpy.typing.ArrayLike,
                  restart_index: int | None = None) -> _open3d.geometry.TriangleMesh:
    """A new open3d.geometry.TriangleMesh: mesh's vertices (and their normals and colours)
    with the triangles of a strip buffer, as lintavor.unstripify gives them; the old
    triangles' normals, texture coordinates and material ids are left out."""
    out = _open3d.geometry.TriangleMesh(mesh)
    triangles = lintavor.unstripify(buffer, restart_index).astype(numpy.int32)
    out.triangles = _open3d.utility.Vector3iVector(triangles)
    # What belongs to the old triangles would not fit the new ones.
    out.triangle_normals = _open3d.utility.Vector3dVector()
    out.triangle_uvs = _open3d.utility.Vector2dVector()
    out.triangle_material_ids = _open3d.utility.IntVector()
    return out
