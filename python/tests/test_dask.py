"""The Dask example on a local cluster of worker processes on the loopback address: a folder
of meshes in several formats, read with meshio on the workers, gives the buffers of a plain
loop over the same files."""
import importlib.util
import pathlib
import shutil

import meshio
import numpy

import lintavor.meshio

from conftest import grid

ROOT = pathlib.Path(__file__).resolve().parents[2]


def _example():
    spec = importlib.util.spec_from_file_location(
        "dask_folder", ROOT / "python" / "examples" / "dask_folder.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def _folder(path):
    shutil.copy(ROOT / "data" / "torus_knot.ply", path / "torus_knot.ply")
    for i, (w, h, suffix) in enumerate([(8, 5, ".obj"), (30, 20, ".vtk"), (12, 40, ".off"),
                                        (50, 3, ".vtu"), (1, 1, ".ply")]):
        t = grid(w, h).astype(numpy.int64)
        points = numpy.random.default_rng(i).random(((w + 1) * (h + 1), 3))
        meshio.write(path / f"grid{i}{suffix}", meshio.Mesh(points, [("triangle", t)]))
    (path / "notes.txt").write_text("not a mesh")
    return path


def test_a_local_cluster_gives_the_buffers_of_a_plain_loop(tmp_path):
    from dask.distributed import Client, LocalCluster

    example = _example()
    folder = _folder(tmp_path)
    expected = {p.name: lintavor.meshio.stripify_file(str(p), method="LNLS")
                for p in example.mesh_files(folder)}
    assert len(expected) == 6
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, worker_dashboard_address=None) as cluster, \
            Client(cluster, timeout="120s") as client:
        assert all(a.startswith("tcp://127.0.0.1:") for a in client.scheduler_info()["workers"])
        got = example.stripify_folder(client, folder, method="LNLS")
    assert got.keys() == expected.keys()
    for name in expected:
        numpy.testing.assert_array_equal(got[name], expected[name], err_msg=name)
