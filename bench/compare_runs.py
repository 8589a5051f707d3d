#!/usr/bin/python3
"""Checks that the three runs of the check part agree.

  compare_runs.py OURS_DIR BASELINE_DIR NUMPY_DIR

OURS_DIR: a slaplacian_distances run (array.dat, slaplacian_spectra.txt,
distances.dat, the sorted run); BASELINE_DIR: a baseline_catalogue run
(array.dat, slaplacian_spectra.txt); NUMPY_DIR: a numpy peer run
(distances.dat, sorted.dat).  The baseline must match byte for byte; the
peer, in double precision, to about 1e-9.  Prints JSON.
"""

import filecmp
import json
import os
import sys

import numpy as np

PEER = np.dtype({"names": ["first", "second", "distance"], "formats": ["<i4", "<i4", "<f8"],
                 "offsets": [0, 4, 16], "itemsize": 32})


def ours(path):
    raw = np.fromfile(path, dtype=np.uint8).reshape(-1, 32)
    first = raw[:, 0:4].copy().view("<i4").ravel()
    second = raw[:, 4:8].copy().view("<i4").ravel()
    extended = np.zeros((raw.shape[0], 16), dtype=np.uint8)
    extended[:, :10] = raw[:, 16:26]
    return first, second, extended.view(np.longdouble).ravel().astype(np.float64)


def main():
    mine, base, peer = sys.argv[1:4]
    result = {
        "array_identical": filecmp.cmp(os.path.join(mine, "array.dat"), os.path.join(base, "array.dat"), False),
        "report_identical": filecmp.cmp(os.path.join(mine, "slaplacian_spectra.txt"),
                                        os.path.join(base, "slaplacian_spectra.txt"), False),
    }
    first, second, d = ours(os.path.join(mine, "distances.dat"))
    p = np.fromfile(os.path.join(peer, "distances.dat"), dtype=PEER)
    result["pairs"] = int(d.shape[0])
    result["peer_pairs"] = int(p.shape[0])
    if p.shape[0] == d.shape[0]:
        result["peer_pair_order_same_graphs"] = bool((first == p["first"]).all() and (second == p["second"]).all())
        result["peer_pair_order_max_abs_diff"] = float(np.abs(d - p["distance"]).max()) if d.size else 0.0
        run = max((os.path.join(mine, n) for n in ("sort1.dat", "sort2.dat")), key=os.path.getsize)
        _, _, sd = ours(run)
        ps = np.fromfile(os.path.join(peer, "sorted.dat"), dtype=PEER)
        result["ours_sorted_ascending"] = bool((np.diff(sd) >= 0).all())
        result["peer_sorted_max_abs_diff"] = float(np.abs(sd - ps["distance"]).max()) if sd.size else 0.0
    print(json.dumps(result))


if __name__ == "__main__":
    main()
