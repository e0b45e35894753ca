"""The adapters for meshio, Open3D and VTK on small meshes and on the bundled torus knot:
their strips are lintavor.stripify's of the same triangles, and they load only when asked."""
import pathlib
import subprocess
import sys

import meshio
import numpy
import pytest

import lintavor
import lintavor.meshio
import lintavor.open3d
import lintavor.vtk

from conftest import grid

ROOT = pathlib.Path(__file__).resolve().parents[2]
TORUS_KNOT = ROOT / "data" / "torus_knot.ply"


def canonical(triangles):
    """Each triangle turned so that its smallest index leads (winding kept), sorted."""
    t = numpy.asarray(triangles, dtype=numpy.int64).reshape(-1, 3)
    turn = numpy.argmin(t, axis=1)
    rows = numpy.arange(len(t))[:, None]
    turned = t[rows, (turn[:, None] + numpy.arange(3)) % 3]
    return turned[numpy.lexsort(turned.T[::-1])]


def test_importing_lintavor_loads_no_adapter_library():
    code = ("import sys, lintavor; print(sorted(m for m in ('meshio', 'open3d', 'vtk', "
            "'vtkmodules', 'dask', 'distributed') if m in sys.modules))")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "[]"


def test_meshio_mesh_read_from_a_file():
    mesh = meshio.read(TORUS_KNOT)
    triangles = mesh.cells_dict["triangle"]
    for form in lintavor.FORMS:
        numpy.testing.assert_array_equal(
            lintavor.meshio.stripify_mesh(mesh, method="LNLS", form=form),
            lintavor.stripify(triangles, len(mesh.points), "LNLS", form))
    vertices, offsets, colors = lintavor.meshio.strips_mesh(mesh, seed=2)
    numpy.testing.assert_array_equal(vertices, lintavor.strips(triangles, len(mesh.points),
                                                               seed=2)[0])


def test_meshio_takes_every_triangle_block_and_leaves_other_cells_out():
    points = numpy.zeros((30, 3))
    t = grid(4, 3)
    mesh = meshio.Mesh(points, [("triangle", t[:10]), ("line", numpy.array([[0, 29]])),
                                ("triangle", t[10:])])
    # The vertex count is the mesh's: the unused points count.
    numpy.testing.assert_array_equal(lintavor.meshio.stripify_mesh(mesh),
                                     lintavor.stripify(t, vertex_count=30))
    with pytest.raises(ValueError, match="no triangle cells"):
        lintavor.meshio.stripify_mesh(meshio.Mesh(points, [("line", numpy.array([[0, 1]]))]))
    with pytest.raises(ValueError, match="not below the vertex count"):
        lintavor.meshio.stripify_mesh(meshio.Mesh(points[:5], [("triangle", t)]))


def test_open3d_mesh_and_back():
    import open3d
    mesh = open3d.io.read_triangle_mesh(str(TORUS_KNOT))
    mesh.compute_triangle_normals()
    triangles = numpy.asarray(mesh.triangles)
    assert len(triangles) == 20000
    buffer = lintavor.open3d.stripify_mesh(mesh, method="LNLN", form="restart")
    numpy.testing.assert_array_equal(
        buffer, lintavor.stripify(triangles, len(mesh.vertices), "LNLN", "restart"))
    back = lintavor.open3d.triangle_mesh(mesh, buffer)
    assert len(back.vertices) == len(mesh.vertices)
    # The old triangles' normals do not come along; the vertices' normals do.
    assert not back.has_triangle_normals() and back.has_vertex_normals()
    numpy.testing.assert_array_equal(numpy.asarray(back.vertices), numpy.asarray(mesh.vertices))
    numpy.testing.assert_array_equal(canonical(back.triangles), canonical(triangles))
    numpy.testing.assert_array_equal(lintavor.open3d.strips_mesh(mesh, seed=4)[1],
                                     lintavor.strips(triangles, len(mesh.vertices), seed=4)[1])


def _polydata_of(triangles, point_count, lines=()):
    from vtkmodules.util import numpy_support
    from vtkmodules.vtkCommonCore import vtkPoints
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
    points = vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(numpy.random.default_rng(1).random((point_count, 3)),
                                              deep=True))
    polys = vtkCellArray()
    for t in triangles:
        polys.InsertNextCell(3, [int(i) for i in t])
    polydata = vtkPolyData()
    polydata.SetPoints(points)
    polydata.SetPolys(polys)
    if lines:
        cells = vtkCellArray()
        for line in lines:
            cells.InsertNextCell(len(line), list(line))
        polydata.SetLines(cells)
    return polydata


def _strip_cells(polydata):
    strips = polydata.GetStrips()
    from vtkmodules.util import numpy_support
    offsets = numpy_support.vtk_to_numpy(strips.GetOffsetsArray())
    connectivity = numpy_support.vtk_to_numpy(strips.GetConnectivityArray())
    return [connectivity[a:b].tolist() for a, b in zip(offsets[:-1], offsets[1:])]


def test_vtk_strips_are_lintavors_and_feed_a_pipeline():
    from vtkmodules.vtkFiltersCore import vtkTriangleFilter
    t = grid(9, 7)
    polydata = _polydata_of(t, 80, lines=[(0, 1, 2)])
    for method in lintavor.Method:
        out = lintavor.vtk.strip_polydata(polydata, method=method)
        vertices, offsets, _ = lintavor.strips(t, 80, method)
        assert _strip_cells(out) == [vertices[a:b].tolist() for a, b in zip(offsets[:-1],
                                                                             offsets[1:])]
        assert out.GetNumberOfPolys() == 0 and out.GetNumberOfLines() == 1
        assert out.GetNumberOfPoints() == 80
        # VTK reads the strips back into the very triangles.
        back = vtkTriangleFilter()
        back.SetInputData(out)
        back.PassLinesOff()
        back.Update()
        from vtkmodules.util import numpy_support
        tris = numpy_support.vtk_to_numpy(back.GetOutput().GetPolys().GetConnectivityArray())
        tris = tris.reshape(-1, 3)
        # VTK keeps the strips' degenerate swap triangles; they cover nothing.
        tris = tris[(tris[:, 0] != tris[:, 1]) & (tris[:, 1] != tris[:, 2]) &
                    (tris[:, 0] != tris[:, 2])]
        numpy.testing.assert_array_equal(canonical(tris), canonical(t))


def test_vtk_refuses_polygons_that_are_no_triangles():
    from vtkmodules.vtkFiltersSources import vtkPlaneSource
    plane = vtkPlaneSource()
    plane.SetResolution(3, 2)
    plane.Update()
    with pytest.raises(ValueError, match="vtkTriangleFilter"):
        lintavor.vtk.strip_polydata(plane.GetOutput())
