#!/usr/bin/python3
"""Turns graphs in graph6 format (what nauty-geng prints) into a catalogue.

Each graph becomes the header line "Graph k, n = N" (k counted from 1) and N
rows of its adjacency matrix as 0/1 separated by blanks, or with --laplacian
the rows of its Laplacian D - A (the catalogue of laplacian_energy).

Without nauty, --random COUNT --order N makes a catalogue of COUNT random
labelled graphs on N vertices, each edge present with probability 1/2, from
a fixed seed, so that every run sees the same graphs.

Standard library only.

  graph6_to_catalogue.py [--laplacian] [INPUT [OUTPUT]]      ("-" or none: stdin, stdout)
  graph6_to_catalogue.py [--laplacian] --random COUNT --order N [--seed S] [OUTPUT]
"""

import argparse
import random
import sys


def decode_graph6(line):
    """Returns (order, adjacency as a list of sets) of one graph6 line."""
    data = line.strip()
    if data.startswith(b">>graph6<<"):
        data = data[len(b">>graph6<<"):]
    if not data or data[0:1] == b":" or data[0:1] == b"&":
        raise ValueError("not a graph6 line (sparse6 and digraph6 are not read): %r" % line[:40])
    values = [c - 63 for c in data]
    if any(v < 0 or v > 63 for v in values):
        raise ValueError("bad graph6 character in %r" % line[:40])
    if values[0] != 63:
        order, position = values[0], 1
    elif len(values) > 1 and values[1] != 63:
        order = (values[1] << 12) | (values[2] << 6) | values[3]
        position = 4
    else:
        order = 0
        for v in values[2:8]:
            order = (order << 6) | v
        position = 8
    bits_needed = order * (order - 1) // 2
    if (len(values) - position) * 6 < bits_needed:
        raise ValueError("graph6 line too short for %d vertices: %r" % (order, line[:40]))
    neighbours = [set() for _ in range(order)]
    bit = 0
    # Upper triangle column by column: x(0,1), x(0,2), x(1,2), x(0,3), ...
    for j in range(1, order):
        for i in range(j):
            v = values[position + bit // 6]
            if (v >> (5 - bit % 6)) & 1:
                neighbours[i].add(j)
                neighbours[j].add(i)
            bit += 1
    return order, neighbours


def random_graphs(count, order, seed):
    generator = random.Random(seed)
    for _ in range(count):
        neighbours = [set() for _ in range(order)]
        for j in range(1, order):
            for i in range(j):
                if generator.getrandbits(1):
                    neighbours[i].add(j)
                    neighbours[j].add(i)
        yield order, neighbours


def catalogue_entry(number, order, neighbours, laplacian):
    lines = ["Graph %d, n = %d" % (number, order)]
    for i in range(order):
        if laplacian:
            row = [str(len(neighbours[i])) if j == i else ("-1" if j in neighbours[i] else "0")
                   for j in range(order)]
        else:
            row = ["1" if j in neighbours[i] else "0" for j in range(order)]
        lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description="graph6 (nauty-geng output) to a graph catalogue")
    parser.add_argument("--laplacian", action="store_true", help="write Laplacian rows D - A")
    parser.add_argument("--random", type=int, metavar="COUNT", help="COUNT random graphs instead of graph6 input")
    parser.add_argument("--order", type=int, help="vertices of the random graphs")
    parser.add_argument("--seed", type=int, default=20240611, help="seed of the random graphs")
    parser.add_argument("files", nargs="*", help="[INPUT] [OUTPUT]; OUTPUT only with --random")
    args = parser.parse_args()

    if args.random is not None:
        if args.order is None or not 1 <= args.order <= 32:
            parser.error("--random needs --order between 1 and 32")
        if len(args.files) > 1:
            parser.error("--random takes at most an output file")
        graphs = random_graphs(args.random, args.order, args.seed)
        output_name = args.files[0] if args.files and args.files[0] != "-" else None
    else:
        if len(args.files) > 2:
            parser.error("at most an input and an output file")
        source = open(args.files[0], "rb") if args.files and args.files[0] != "-" else sys.stdin.buffer
        graphs = (decode_graph6(line) for line in source if line.strip())
        output_name = args.files[1] if len(args.files) == 2 and args.files[1] != "-" else None

    out = open(output_name, "w", newline="\n") if output_name else sys.stdout
    count = 0
    pieces = []
    for order, neighbours in graphs:
        count += 1
        pieces.append(catalogue_entry(count, order, neighbours, args.laplacian))
        if len(pieces) >= 4096:
            out.write("".join(pieces))
            pieces = []
    out.write("".join(pieces))
    if output_name:
        out.close()
    print("%d graphs" % count, file=sys.stderr)


if __name__ == "__main__":
    main()
