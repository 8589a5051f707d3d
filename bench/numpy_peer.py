#!/usr/bin/python3
"""The numpy peer of the toolkit's programs: the same job done the usual
way in Python, as the yardstick for the time and memory of the C++ tools.

  numpy_peer.py distances signless|laplacian|adjacency CATALOGUE OUTDIR
      parse the catalogue, numpy.linalg.eigvalsh on the stacked graph
      matrices, round to 12 decimals, scipy.spatial.distance.pdist
      (cityblock), argsort, and write every pair in pair order
      ("distances.dat") and in sorted order ("sorted.dat") as 32-byte
      records: int32 first, int32 second, 8 zero bytes, the distance as
      float64, 8 zero bytes.
  numpy_peer.py energy LAPLACIAN_CATALOGUE OUTDIR
      parse, eigvalsh, round, energies sum |mu - 2m/n| (2m the trace),
      argsort, and write the energies in graph order ("energy.dat") and
      sorted ("sorted.dat") as 32-byte records: int32 graph number, 12 zero
      bytes, the energy as float64, 8 zero bytes.

It is a peer, not a bit-identical copy (double precision, LAPACK's method).
Prints its phase times as JSON.  Use Debian's /usr/bin/python3 with
python3-numpy and python3-scipy.
"""

import json
import os
import re
import sys
import time

T_START = time.perf_counter()
import numpy as np  # noqa: E402
from scipy.spatial.distance import pdist  # noqa: E402
T_IMPORTED = time.perf_counter()

CHUNK = 1 << 22  # records written per block

PAIR_RECORD = np.dtype({"names": ["first", "second", "distance"], "formats": ["<i4", "<i4", "<f8"],
                        "offsets": [0, 4, 16], "itemsize": 32})
ENERGY_RECORD = np.dtype({"names": ["graph", "energy"], "formats": ["<i4", "<f8"], "offsets": [0, 16],
                          "itemsize": 32})


def parse_catalogue(path):
    """Header line, then the matrix: its first row fixes the order, the other
    rows follow (one per line in the catalogues that the bench makes, but any
    whitespace layout is taken).  Returns graph numbers and the stacked
    matrices."""
    with open(path, "r") as f:
        lines = f.read().split("\n")
    numbers = []
    bodies = []
    orders = set()
    k = 0
    count = len(lines)
    while k < count:
        header = lines[k].strip()
        k += 1
        if not header:
            continue
        digits = re.sub(r"[^0-9]", "", header.split(",", 1)[0])
        numbers.append(int(digits) if digits else 0)
        first = lines[k].split()
        n = len(first)
        orders.add(n)
        taken = [lines[k]]
        k += 1
        needed = n * (n - 1)
        have = 0
        while have < needed:
            row = lines[k]
            k += 1
            have += len(row.split())
            taken.append(row)
        bodies.append(" ".join(taken))
    if len(orders) > 1:
        raise SystemExit("numpy_peer: the catalogue mixes orders %s" % sorted(orders))
    n = orders.pop() if orders else 0
    values = np.array(" ".join(bodies).split(), dtype=np.float64)
    return np.array(numbers, dtype=np.int32), values.reshape(len(numbers), n, n)


def graph_matrices(kind, a):
    degrees = a.sum(axis=2)
    if kind == "signless":
        m = a.copy()
        idx = np.arange(a.shape[1])
        m[:, idx, idx] = degrees
        return m
    if kind == "laplacian":
        m = -a
        idx = np.arange(a.shape[1])
        m[:, idx, idx] = degrees
        return m
    return a


def pair_table(n):
    """Rows I and columns J of every pair in pdist's (condensed) order, in
    the smallest integer type that holds a graph index."""
    small = np.int16 if n < 32768 else np.int32
    rows = np.arange(n, dtype=np.int64)
    counts = n - 1 - rows
    i = np.repeat(rows.astype(small), counts)
    starts = np.cumsum(counts) - counts
    j = np.empty_like(i)
    for first in range(0, i.shape[0], CHUNK):
        last = min(i.shape[0], first + CHUNK)
        ii = i[first:last].astype(np.int64)
        j[first:last] = np.arange(first, last, dtype=np.int64) - starts[ii] + ii + 1
    return i, j


def write_pairs(path, numbers, distances, order, pair_i, pair_j):
    total = distances.shape[0]
    block = np.zeros(min(CHUNK, max(total, 1)), dtype=PAIR_RECORD)
    with open(path, "wb") as f:
        for first in range(0, total, CHUNK):
            last = min(total, first + CHUNK)
            m = last - first
            if order is None:
                i, j, d = pair_i[first:last], pair_j[first:last], distances[first:last]
            else:
                picked = order[first:last]
                i, j, d = pair_i[picked], pair_j[picked], distances[picked]
            block["first"][:m] = numbers[i]
            block["second"][:m] = numbers[j]
            block["distance"][:m] = d
            block[:m].tofile(f)


def run_distances(kind, catalogue, outdir):
    phases = {}
    t = time.perf_counter()
    numbers, a = parse_catalogue(catalogue)
    phases["parse"] = time.perf_counter() - t
    t = time.perf_counter()
    spectra = np.round(np.linalg.eigvalsh(graph_matrices(kind, a)), 12)
    phases["eigvalsh_round"] = time.perf_counter() - t
    t = time.perf_counter()
    distances = pdist(spectra, "cityblock")
    phases["pdist"] = time.perf_counter() - t
    t = time.perf_counter()
    order = np.argsort(distances)
    phases["argsort"] = time.perf_counter() - t
    n = numbers.shape[0]
    t = time.perf_counter()
    pair_i, pair_j = pair_table(n)
    phases["pair_table"] = time.perf_counter() - t
    t = time.perf_counter()
    write_pairs(os.path.join(outdir, "distances.dat"), numbers, distances, None, pair_i, pair_j)
    phases["write_pair_order"] = time.perf_counter() - t
    t = time.perf_counter()
    write_pairs(os.path.join(outdir, "sorted.dat"), numbers, distances, order, pair_i, pair_j)
    phases["write_sorted"] = time.perf_counter() - t
    return {"graphs": int(n), "pairs": int(distances.shape[0]), "phases_s": phases}


def run_energy(catalogue, outdir):
    phases = {}
    t = time.perf_counter()
    numbers, lap = parse_catalogue(catalogue)
    phases["parse"] = time.perf_counter() - t
    t = time.perf_counter()
    n = lap.shape[1] if lap.ndim == 3 else 0
    spectra = np.round(np.linalg.eigvalsh(lap), 12)
    two_m = np.trace(lap, axis1=1, axis2=2)
    energies = np.abs(spectra - (two_m / n)[:, None]).sum(axis=1)
    phases["eigvalsh_energy"] = time.perf_counter() - t
    t = time.perf_counter()
    order = np.argsort(energies)
    phases["argsort"] = time.perf_counter() - t
    t = time.perf_counter()
    for name, pick in (("energy.dat", slice(None)), ("sorted.dat", order)):
        records = np.zeros(numbers.shape[0], dtype=ENERGY_RECORD)
        records["graph"] = numbers[pick]
        records["energy"] = energies[pick]
        records.tofile(os.path.join(outdir, name))
    phases["write"] = time.perf_counter() - t
    return {"graphs": int(numbers.shape[0]), "phases_s": phases}


def main():
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == "distances" and args[1] in ("signless", "laplacian", "adjacency"):
        result = run_distances(args[1], args[2], args[3])
        result["matrix"] = args[1]
    elif len(args) == 3 and args[0] == "energy":
        result = run_energy(args[1], args[2])
    else:
        sys.exit(__doc__)
    result["import_s"] = T_IMPORTED - T_START
    result["total_in_script_s"] = time.perf_counter() - T_START
    result["numpy"] = np.__version__
    for name in ("liblapack.so.3-x86_64-linux-gnu", "libblas.so.3-x86_64-linux-gnu"):
        try:
            result[name.split(".")[0]] = os.path.realpath("/etc/alternatives/" + name)
        except OSError:
            pass
    print(json.dumps(result))


if __name__ == "__main__":
    main()
