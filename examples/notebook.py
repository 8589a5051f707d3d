#!/usr/bin/env python3
"""All graphs on 7 vertices, their cospectral classes and their distances,
from Python: the spectral toolkit's exact numbers next to numpy.

    cmake -S . -B build && cmake --build build -j2
    PYTHONPATH=build/python /usr/bin/python3 examples/notebook.py [histogram.png [class.png]]

Needs nauty's geng (Debian: nauty) and numpy; draws the histogram of the
signless Laplacian distances and the first cospectral class with
matplotlib (and networkx) when they are installed.
"""
import os
import shutil
import subprocess
import sys

try:
    import spectral_toolkit as st
except ImportError:
    # Run from a source tree with the module built in build/.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "python"))
    import spectral_toolkit as st

geng = shutil.which("nauty-geng") or shutil.which("geng")
if geng is None:
    sys.exit("nauty's geng is needed (Debian: apt-get install nauty)")
graphs = subprocess.run([geng, "-q", "7"], check=True, capture_output=True).stdout.split()
print(f"Graphs on 7 vertices: {len(graphs)} (nauty-geng 7)")

# Cospectral classes from the exact characteristic polynomials.
print("Graphs with a cospectral mate:")
published = {"A": 110, "L": 130, "Q": 102}
for matrix, name in [("A", "adjacency A"), ("L", "Laplacian L = D - A"), ("Q", "signless Laplacian Q = D + A")]:
    classes = st.cospectral_classes(graphs, matrix=matrix)
    found = sum(len(c) for c in classes)
    print(f"  {name:30s} {found:5d}   (published {published[matrix]}), in {len(classes)} classes")

# One class, checked through the spectra themselves.
first = st.cospectral_classes(graphs, matrix="A")[0]
print(f"A first cospectral class: {[graphs[g].decode() for g in first]} "
      f"(graphs {list(first)} counted from 0, {[g + 1 for g in first]} as spectral_search numbers them)")
print(f"  its adjacency spectrum: {st.spectrum(graphs[first[0]], matrix='A')}")
print(f"  distance between its first two graphs: "
      f"{st.format_distance(st.distance(graphs[first[0]], graphs[first[1]], matrix='A'))}")

# The nearest non-cospectral pairs and the distribution of all distances.
nearest = [p for p in st.nearest_pairs(graphs, 200, matrix="Q") if p[2] > 0][:3]
print("Nearest pairs with different Q spectra:",
      [(graphs[i].decode(), graphs[j].decode(), st.format_distance(d)) for i, j, d in nearest])
edges, counts = st.histogram(graphs, "0.25", matrix="Q")
print(f"Q distances of all {int(counts.sum())} pairs in {len(counts)} bins of width 0.25; "
      f"the fullest bin starts at {edges[counts.argmax()]}")

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no figure drawn")
else:
    out = sys.argv[1] if len(sys.argv) > 1 else "distance_histogram_7.png"
    lows = edges[:-1].astype(float)
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.bar(lows, counts, width=float(edges[1] - edges[0]), align="edge")
    ax.set_xlabel("distance between signless Laplacian spectra")
    ax.set_ylabel("pairs of graphs")
    ax.set_title("All 1044 graphs on 7 vertices")
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    print(f"Histogram written to {out}")

    # The class drawn, each graph labelled with its graph6 form and spectrum.
    try:
        drawn = sys.argv[2] if len(sys.argv) > 2 else "cospectral_class_7.png"
        st.draw([graphs[g] for g in first], drawn, spectrum="A")
        print(f"The first A-cospectral class drawn in {drawn}")
    except ImportError as missing:
        print(f"no drawing of the class: {missing}")
