#!/usr/bin/python3
"""Joined indices per triangle against ACMR16 for every output of cache_strips_bench.

    /usr/bin/python3 bench/plot_cache_strips.py OUT.png REAL.csv [LABEL=OTHER.csv ...]

REAL.csv is the bench's --csv table of the real meshes; each LABEL=OTHER.csv adds the same
outputs on other meshes as hollow markers, labelled LABEL in the legend.
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def short(name):
    return (name.replace("meshoptimizer: ", "meshopt ")
            .replace("optimizeVertexCacheStrip", "vcStrip")
            .replace("optimizeVertexCache", "vc")
            .replace("Lintavor ", ""))


def main():
    out, real, others = sys.argv[1], read(sys.argv[2]), sys.argv[3:]
    fig, ax = plt.subplots(figsize=(9, 6.5))
    colours = {}
    palette = plt.get_cmap("tab20").colors
    for i, row in enumerate(real):
        colours[row["output"]] = palette[i % len(palette)]
        ours = "cache strips" in row["output"]
        ax.scatter(float(row["joined"]), float(row["acmr16"]), s=140 if ours else 70,
                   marker="*" if ours else "o", color=colours[row["output"]], zorder=3,
                   label=short(row["output"]))
    shapes = {"s": "squares", "D": "diamonds", "^": "triangles", "v": "triangles down"}
    for marker, other in zip("sD^v", others):
        label, path = other.split("=", 1)
        for row in read(path):
            ax.scatter(float(row["joined"]), float(row["acmr16"]), s=60, marker=marker,
                       facecolors="none", edgecolors=colours.get(row["output"], "grey"),
                       zorder=2)
        ax.scatter([], [], marker=marker, facecolors="none", edgecolors="black",
                   label=f"hollow {shapes[marker]}: {label}")
    ax.axvline(1.90, color="grey", lw=0.6, ls="--")
    ax.axhline(0.704, color="grey", lw=0.6, ls="--")
    ax.set_xlabel("joined indices per triangle (one strip, degenerate seams)")
    ax.set_ylabel("ACMR, 16-entry FIFO (vertices transformed per triangle)")
    ax.set_title("Indices against vertex transforms: lower left is better")
    ax.grid(True, lw=0.3)
    ax.legend(fontsize=7, loc="upper right")
    fig.tight_layout()
    fig.savefig(out, dpi=110)


if __name__ == "__main__":
    main()
