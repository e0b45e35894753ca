"""lintavor beside VTK's own vtkStripper on the same meshes: indices per triangle of the
strips as one buffer, joined (degenerate seams, as the C library joins) and cut by a restart
index, and the time of a vtkPolyData in, strips out (lintavor.vtk.strip_polydata against
vtkStripper.Update), median of interleaved runs.

    build/python-venv/bin/python python/bench/vs_vtk.py
"""
import numpy
from vtkmodules.util import numpy_support
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkFiltersCore import vtkStripper

import lintavor
import lintavor.vtk
from meshes import grid, median_time, shuffled, torus_knot


def polydata(triangles):
    count = int(triangles.max()) + 1
    points = vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(numpy.zeros((count, 3)), deep=True))
    polys = vtkCellArray()
    offsets = numpy.arange(0, 3 * len(triangles) + 1, 3, dtype=numpy.int64)
    polys.SetData(numpy_support.numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(
                      triangles.reshape(-1).astype(numpy.int64), deep=True))
    out = vtkPolyData()
    out.SetPoints(points)
    out.SetPolys(polys)
    return out


def lengths(strips_polydata):
    offsets = numpy_support.vtk_to_numpy(strips_polydata.GetStrips().GetOffsetsArray())
    return numpy.diff(offsets)


def joined_count(strip_lengths):
    """The C library's joined form: after each strip its last index and the next one's first,
    and that first again where the next would start at an odd position."""
    count = 0
    for length in strip_lengths:
        if count:
            count += 2 if count % 2 == 0 else 3
        count += int(length)
    return count


def restart_count(strip_lengths):
    return int(strip_lengths.sum()) + len(strip_lengths) - 1


def main():
    meshes = [("grid 300x300", grid(300, 300)), ("shuffled grid 300x300",
                                                  shuffled(grid(300, 300), 1)),
              ("torus knot", torus_knot()), ("shuffled torus knot", shuffled(torus_knot(), 2))]
    print("| mesh | triangles | stripper | strips | joined idx/tri | restart idx/tri | ms |")
    print("|---|---:|---|---:|---:|---:|---:|")
    for name, triangles in meshes:
        source = polydata(triangles)
        n = len(triangles)
        rows = []
        for maximum in (1000, 100000):
            stripper = vtkStripper()
            stripper.SetInputData(source)
            stripper.SetMaximumLength(maximum)

            def run(stripper=stripper):
                stripper.Modified()
                stripper.Update()
            rows.append((f"vtkStripper (MaximumLength {maximum})", run,
                         lambda s=stripper: s.GetOutput()))
        for method in ("LNLN", "LNLS"):
            result = {}

            def run(method=method, result=result):
                result["out"] = lintavor.vtk.strip_polydata(source, method=method)
            rows.append((f"lintavor {method}", run, lambda r=result: r["out"]))
        times = {label: [] for label, _, _ in rows}
        for _ in range(5):
            for label, run, _ in rows:
                times[label].append(median_time(run, 3))
        for label, run, output in rows:
            out = output()
            assert out.GetNumberOfPolys() == 0, label
            strip_lengths = lengths(out)
            # Each strip of k indices holds k - 2 triangles, swaps among them.
            assert int((strip_lengths - 2).sum()) >= n, label
            print(f"| {name} | {n} | {label} | {len(strip_lengths)} | "
                  f"{joined_count(strip_lengths) / n:.3f} | {restart_count(strip_lengths) / n:.3f} "
                  f"| {sorted(times[label])[2] * 1e3:.1f} |")
        # The buffers lintavor.stripify gives are the counts above.
        for method in ("LNLN", "LNLS"):
            assert len(lintavor.stripify(triangles, method=method)) == joined_count(
                lengths(lintavor.vtk.strip_polydata(source, method=method)))


if __name__ == "__main__":
    main()
