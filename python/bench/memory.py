"""No memory growth over many calls: 10 000 calls of each function on a 1 000-triangle mesh
(stripify joined and restart, strips, unstripify, a bad input that raises, uint16 and int64
input), with the resident set (from /proc/self/statm) and tracemalloc's current and peak
bytes after a warm-up and after the calls.

    build/python-venv/bin/python python/bench/memory.py [calls]
"""
import resource
import sys
import tracemalloc

import numpy

import lintavor
from meshes import grid, shuffled


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * resource.getpagesize()


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    t = shuffled(grid(25, 20), 1)
    wide, narrow = t.astype(numpy.int64), t.astype(numpy.uint16)
    restart = lintavor.stripify(t, form="restart")
    bad = t.astype(numpy.int64)
    bad[5, 1] = -1

    def one_round():
        lintavor.stripify(t)
        lintavor.stripify(t, method="LNLS", form="restart")
        lintavor.strips(t, seed=3)
        lintavor.unstripify(restart)
        lintavor.stripify(wide)
        lintavor.strips(narrow)
        try:
            lintavor.stripify(bad)
        except ValueError:
            pass

    tracemalloc.start()
    for _ in range(1000):
        one_round()
    rss0, (traced0, _) = resident_bytes(), tracemalloc.get_traced_memory()
    tracemalloc.reset_peak()
    for _ in range(calls):
        one_round()
    rss1, (traced1, peak) = resident_bytes(), tracemalloc.get_traced_memory()
    print(f"{calls} rounds of 7 calls on {len(t)} triangles after 1000 rounds of warm-up:")
    print(f"  resident set: {rss0 / 2**20:.2f} MiB -> {rss1 / 2**20:.2f} MiB "
          f"({(rss1 - rss0) / 1024:+.0f} KiB)")
    print(f"  tracemalloc: {traced0} -> {traced1} bytes ({traced1 - traced0:+d}), "
          f"peak during the calls {peak} bytes")


if __name__ == "__main__":
    main()
