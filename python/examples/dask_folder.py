"""Stripifies every mesh of a folder on a Dask cluster: one task per file, each read with
meshio on a worker, and the index buffers gathered by file name.

    /usr/bin/python3 examples/dask_folder.py FOLDER                  a local cluster of two
                                                                      worker processes on
                                                                      127.0.0.1
    /usr/bin/python3 examples/dask_folder.py FOLDER tcp://HOST:8786  a running scheduler; its
                                                                      workers need lintavor
                                                                      and meshio, and FOLDER
                                                                      at the same path

It prints each file's triangles and indices per triangle.
"""
import pathlib
import sys

import meshio

import lintavor.meshio

SUFFIXES = {".ply", ".obj", ".off", ".stl", ".vtk", ".vtu"}


def mesh_files(folder):
    return sorted(p for p in pathlib.Path(folder).iterdir() if p.suffix.lower() in SUFFIXES)


def stripify_folder(client, folder, method="LNLN", form="joined"):
    """{file name: index buffer} for the meshes of folder, stripified on client's workers."""
    paths = mesh_files(folder)
    futures = client.map(lintavor.meshio.stripify_file, [str(p) for p in paths],
                         method=method, form=form)
    return dict(zip((p.name for p in paths), client.gather(futures)))


def main(folder, address=None):
    from dask.distributed import Client, LocalCluster

    if address is None:
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    else:
        cluster, client = None, Client(address)
    try:
        buffers = stripify_folder(client, folder)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for name, buffer in buffers.items():
        triangles = len(lintavor.meshio.triangles(meshio.read(pathlib.Path(folder) / name)))
        print(f"{name}: {triangles} triangles, {len(buffer) / max(triangles, 1):.3f} indices "
              "per triangle")


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(*sys.argv[1:])
