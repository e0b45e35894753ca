#!/usr/bin/python3
"""An irregular mesh for bench/cache_strips_bench: the Delaunay triangulation of random points.

    /usr/bin/python3 bench/delaunay_mesh.py OUT.off [POINTS [SEED]]

POINTS (default 40 000) uniform random points in the unit square, from numpy's generator
seeded with SEED (default 1), triangulated by scipy and wound counter-clockwise: a flat
mesh whose vertices have the valences of a scan's, without its holes and seams.
"""
import sys

import numpy as np
from scipy.spatial import Delaunay


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    points = np.random.default_rng(seed).random((count, 2))
    triangles = Delaunay(points).simplices
    a = points[triangles[:, 1]] - points[triangles[:, 0]]
    b = points[triangles[:, 2]] - points[triangles[:, 0]]
    clockwise = a[:, 0] * b[:, 1] - a[:, 1] * b[:, 0] < 0
    triangles[clockwise] = triangles[clockwise][:, [0, 2, 1]]
    with open(out, "w") as f:
        f.write(f"OFF\n{len(points)} {len(triangles)} 0\n")
        for x, y in points:
            f.write(f"{x:.6f} {y:.6f} 0\n")
        for t in triangles:
            f.write(f"3 {t[0]} {t[1]} {t[2]}\n")


if __name__ == "__main__":
    main()
