#!/usr/bin/python3
"""The peer a researcher would write: graph6 decoded into numpy arrays,
numpy.linalg.eigvalsh over the signless Laplacians, scipy's cKDTree with the
L1 metric.  Prints the number of pairs closer than R and the time taken.

    nauty-geng -q 9 | python3 peer.py 0.5
"""
import sys
import time

import numpy as np
from scipy.spatial import cKDTree


def decode(lines):
    n = lines[0][0] - 63
    bits = n * (n - 1) // 2
    data = np.frombuffer(b"".join(line[1:] for line in lines), dtype=np.uint8).reshape(len(lines), -1) - 63
    unpacked = np.unpackbits(data[:, :, None], axis=2)[:, :, 2:].reshape(len(lines), -1)[:, :bits]
    a = np.zeros((len(lines), n, n))
    k = 0
    for j in range(1, n):
        for i in range(j):
            a[:, i, j] = a[:, j, i] = unpacked[:, k]
            k += 1
    return a


def main():
    r = float(sys.argv[1])
    start = time.time()
    lines = [line.strip().encode() for line in sys.stdin if line.strip()]
    a = decode(lines)
    q = a + np.apply_along_axis(np.diag, 1, a.sum(axis=2))
    spectra = np.linalg.eigvalsh(q)
    eig = time.time()
    pairs = cKDTree(spectra).query_pairs(r, p=1, output_type="ndarray")
    done = time.time()
    print(f"{len(pairs)} pairs; {eig - start:.1f} s decoding and eigvalsh, {done - eig:.1f} s tree, {done - start:.1f} s in all")


if __name__ == "__main__":
    main()
