"""lintavor for VTK: vtkPolyData in, vtkPolyData with triangle strips out, in place of
vtkStripper (optional: needs VTK, imported only with this module).

>>> import lintavor.vtk
>>> from vtkmodules.vtkFiltersCore import vtkTriangleFilter
>>> from vtkmodules.vtkFiltersSources import vtkPlaneSource
>>> plane = vtkPlaneSource()
>>> plane.SetResolution(4, 3)
>>> tri = vtkTriangleFilter()
>>> tri.SetInputConnection(plane.GetOutputPort())
>>> tri.Update()
>>> out = lintavor.vtk.strip_polydata(tri.GetOutput(), method="LNLN")
>>> out.GetNumberOfStrips(), out.GetNumberOfPolys(), out.GetNumberOfPoints()
(3, 0, 20)
"""

from __future__ import annotations

import numpy
import vtkmodules.vtkCommonDataModel as _data
from vtkmodules.util import numpy_support as _numpy_support

import lintavor


def _id_array(values):
    array = numpy.ascontiguousarray(values, dtype=_numpy_support.ID_TYPE_CODE)
    return _numpy_support.numpy_to_vtkIdTypeArray(array, deep=True)


def _triangles(polydata):
    polys = polydata.GetPolys()
    if polys.GetNumberOfCells() == 0:
        return numpy.zeros((0, 3), numpy.int64)
    offsets = _numpy_support.vtk_to_numpy(polys.GetOffsetsArray())
    connectivity = _numpy_support.vtk_to_numpy(polys.GetConnectivityArray())
    if not numpy.all(numpy.diff(offsets) == 3):
        raise ValueError("the polydata has polygons that are not triangles: "
                         "run vtkTriangleFilter first")
    return connectivity.reshape(-1, 3)


def strip_polydata(polydata: _data.vtkPolyData, method: lintavor.Method | str | int = "LNLN",
                   seed: int = 0) -> _data.vtkPolyData:
    """A new vtkPolyData: the points and point data of polydata, its vertices, lines and
    strips as they are, and its triangles (its polys) covered with lintavor's strips, one
    strip cell each, after the strips it had. Cell data is left out, as the cells change.

    The strips are the C library's for the triangles in their order, index for index, by
    method (a lintavor.Method, its name or number); seed only draws the strips' colours,
    which VTK does not keep. Raises ValueError for polys that are not triangles."""
    triangles = _triangles(polydata)
    vertices, offsets, _ = lintavor.strips(triangles, polydata.GetNumberOfPoints(), method,
                                           seed)
    strips = _data.vtkCellArray()
    old = polydata.GetStrips()
    if old is not None and old.GetNumberOfCells() > 0:
        strips.DeepCopy(old)
        for start, end in zip(offsets[:-1], offsets[1:]):
            strips.InsertNextCell(int(end - start), vertices[start:end].tolist())
    else:
        strips.SetData(_id_array(offsets), _id_array(vertices))
    out = _data.vtkPolyData()
    out.SetPoints(polydata.GetPoints())
    out.GetPointData().ShallowCopy(polydata.GetPointData())
    for source, setter in ((polydata.GetVerts(), out.SetVerts),
                           (polydata.GetLines(), out.SetLines)):
        if source is not None and source.GetNumberOfCells() > 0:
            copy = _data.vtkCellArray()
            copy.DeepCopy(source)
            setter(copy)
    out.SetStrips(strips)
    return out
