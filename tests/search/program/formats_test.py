#!/usr/bin/env python3
"""spectral_search --format csv and --format json, read back by Python's csv
and json modules and compared with the text form, for every command; the
same bytes through --output, from a run in parts and under mpirun.

    formats_test.py SPECTRAL_SEARCH [MPIRUN]
"""
import csv
import io
import itertools
import json
import os
import subprocess
import sys
import tempfile
import unittest

SEARCH = sys.argv[1] if len(sys.argv) > 1 else "spectral_search"
MPIRUN = sys.argv[2] if len(sys.argv) > 2 else ""


def graph6(n, edges):
    """The graph6 line of the graph on n vertices with these edges."""
    bits = [1 if (i, j) in edges else 0 for j in range(n) for i in range(j)]
    bits += [0] * (-len(bits) % 6)
    text = chr(63 + n)
    for k in range(0, len(bits), 6):
        text += chr(63 + int("".join(map(str, bits[k:k + 6])), 2))
    return text


def all_graphs(n):
    """One graph of each isomorphism class on n vertices, as graph6 lines."""
    pairs = list(itertools.combinations(range(n), 2))
    seen, lines = set(), []
    for mask in range(1 << len(pairs)):
        edges = {p for k, p in enumerate(pairs) if mask >> k & 1}
        key = min(tuple(sorted(tuple(sorted((perm[i], perm[j]))) for i, j in edges))
                  for perm in itertools.permutations(range(n)))
        if key not in seen:
            seen.add(key)
            lines.append(graph6(n, set(edges)))
    return lines


def run(args, cwd, check=True):
    r = subprocess.run([SEARCH] + args, cwd=cwd, capture_output=True, text=True)
    if check and r.returncode != 0:
        raise AssertionError(f"{args}: status {r.returncode}: {r.stderr}")
    return r


def key_values(lines):
    """'key: value' lines as a dict of texts."""
    return dict(line.split(": ", 1) for line in lines)


def number(text):
    """A graph as the text form names it: a number, or a graph6 string."""
    return int(text) if text.lstrip("-").isdigit() else text


def number_or_text(text):
    """A summary's value as JSON holds it: a count, or a text."""
    return int(text) if text.isdigit() else text


class formats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.cwd = cls.dir.name
        lines = all_graphs(5)
        with open(os.path.join(cls.cwd, "g.g6"), "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(cls.cwd, "among.g6"), "w") as f:
            f.write("\n".join(all_graphs(5)) + "\n")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def three(self, args):
        """The text lines, the CSV rows with the summary (standard error), and
        the JSON document of one command."""
        text = run(args, self.cwd).stdout.splitlines()
        c = run(["--format", "csv"] + args, self.cwd)
        rows = list(csv.DictReader(io.StringIO(c.stdout)))
        summary = key_values(c.stderr.splitlines())
        document = json.loads(run(["--format", "json"] + args, self.cwd).stdout)
        return text, rows, summary, document

    def test_pairs_of_below_and_nearest(self):
        for args in (["below", "1.5", "g.g6"], ["nearest", "7", "g.g6"], ["--names", "graph6", "below", "1", "g.g6"]):
            with self.subTest(args=args):
                text, rows, summary, doc = self.three(args)
                pairs = [tuple(line.replace(", ", " : ").split(" : ")) for line in text]
                self.assertGreater(len(pairs), 0)
                self.assertEqual([(r["first"], r["second"], r["distance"]) for r in rows], pairs)
                self.assertEqual(summary, {})
                self.assertEqual(doc["command"], args[-3])
                self.assertEqual(doc["matrix"], "Q")
                self.assertEqual([(p["first"], p["second"], p["distance"]) for p in doc["pairs"]],
                                 [(number(a), number(b), float(d)) for a, b, d in pairs])

    def test_no_pair_is_a_header_and_an_empty_list(self):
        csv_out = run(["--format", "csv", "below", "1e-9", "--min", "0", "g.g6"], self.cwd).stdout
        self.assertEqual(csv_out, "first,second,distance\n")
        doc = json.loads(run(["--format", "json", "below", "1e-9", "--min", "0", "g.g6"], self.cwd).stdout)
        self.assertEqual(doc["pairs"], [])

    def test_a_command_without_rows_has_its_summary_as_the_table(self):
        for args, expect in ((["below", "--count", "2", "g.g6"], None), (["cospectral", "g.g6"], None)):
            with self.subTest(args=args):
                text = run(args, self.cwd).stdout.splitlines()
                rows = list(csv.reader(io.StringIO(run(["--format", "csv"] + args, self.cwd).stdout)))
                doc = json.loads(run(["--format", "json"] + args, self.cwd).stdout)
                self.assertEqual(rows[0], ["name", "value"])
                if args[0] == "below":
                    self.assertEqual(rows[1:], [["pairs", text[0]]])
                    self.assertEqual(doc["summary"], {"pairs": int(text[0])})
                else:
                    self.assertEqual(dict(rows[1:]), key_values(text))
                    self.assertEqual(doc["summary"], {k: int(v) for k, v in key_values(text).items()})

    def test_cospectral_classes(self):
        text, rows, summary, doc = self.three(["--matrix", "A", "--list", "cospectral", "g.g6"])
        counted = [line for line in text if ": " in line]
        classes = [line for line in text if ": " not in line]
        self.assertEqual(summary, key_values(counted))
        self.assertEqual(doc["summary"], {k: int(v) for k, v in key_values(counted).items()})
        self.assertEqual([r["graphs"] for r in rows], classes)
        self.assertEqual([int(r["size"]) for r in rows], [len(c.split()) for c in classes])
        self.assertEqual([c["graphs"] for c in doc["classes"]], [[int(g) for g in c.split()] for c in classes])

    def test_a_table_of_matrices(self):
        text = run(["--matrix", "A,L", "--list", "cospectral", "g.g6"], self.cwd).stdout.splitlines()
        doc = json.loads(run(["--format", "json", "--matrix", "A,L", "--list", "cospectral", "g.g6"], self.cwd).stdout)
        self.assertEqual(doc["matrix"], "A,L")
        table = [line.split() for line in text[1:3]]
        self.assertEqual([[m["matrix"], m["graphs"], m["with_mate"], m["classes"], m["largest_class"]]
                          for m in doc["matrices"]], [[t[0]] + [int(x) for x in t[1:]] for t in table])
        self.assertEqual(doc["summary"], {text[3].split(": ")[0]: int(text[3].split(": ")[1])})
        listed = [(m, line) for m in "AL" for line in
                  text[text.index(f"classes of {m}:") + 1:
                       text.index("classes of L:") if m == "A" else len(text)]]
        self.assertEqual([(c["matrix"], " ".join(map(str, c["graphs"]))) for c in doc["classes"]], listed)
        csv_run = run(["--format", "csv", "--matrix", "A,L", "--list", "cospectral", "g.g6"], self.cwd, check=False)
        self.assertEqual((csv_run.returncode, csv_run.stdout), (1, ""))
        self.assertIn("--format csv writes one table", csv_run.stderr)

    def test_the_copies_a_class_names(self):
        # Two more drawings of the star K1,4 (an adjacency mate of C4 + K1):
        # the text names them after the star ("7=35=36"), the rows in
        # `copies`, and a run in parts the same.
        star = [graph6(5, {(0, 4), (1, 4), (2, 4), (3, 4)}), graph6(5, {(0, 2), (1, 2), (2, 3), (2, 4)})]
        with open(os.path.join(self.cwd, "copies.g6"), "w") as f:
            f.write("\n".join(all_graphs(5) + star) + "\n")
        for names in ([], ["--names", "graph6"]):
            args = names + ["--matrix", "A", "--list", "cospectral", "copies.g6"]
            with self.subTest(args=args):
                text, rows, summary, doc = self.three(args)
                classes = [line.split() for line in text if ": " not in line]
                copies = [[t for t in c if "=" in t] for c in classes]
                self.assertEqual(sorted(len(t.split("=")) for c in copies for t in c), [3])
                graphs = [[t.split("=")[0] for t in c] for c in classes]
                self.assertEqual([(r["graphs"].split(), r["copies"].split()) for r in rows],
                                 list(zip(graphs, copies)))
                self.assertEqual([([str(g) for g in c["graphs"]], c["copies"]) for c in doc["classes"]],
                                 list(zip(graphs, copies)))
                json_args = ["--format", "json"] + args
                self.assertEqual(run(["--parts", "3"] + json_args, self.cwd).stdout, run(json_args, self.cwd).stdout)

    def test_explain_as_rows(self):
        # Two 7-vertex adjacency pairs: one related by a switching on four
        # vertices, one by none (the fixture of the text form's test).
        edges = ({(0, 5), (0, 6), (1, 4), (1, 6), (2, 4), (2, 5)}, {(0, 1), (0, 2), (0, 3), (0, 4)},
                 {(3, 4), (3, 5), (3, 6), (0, 4), (1, 5), (2, 6)}, {(0, 1), (1, 2), (2, 3), (0, 3)})
        with open(os.path.join(self.cwd, "explain.g6"), "w") as f:
            f.write("".join(graph6(7, e) + "\n" for e in edges))
        text, rows, summary, doc = self.three(["--matrix", "A", "--list", "--explain", "cospectral", "explain.g6"])
        pairs, counted, number, verdict = [], [], 0, None
        for line in text:
            if line.startswith("  class "):
                verdict = line[len("  class "):]
            elif line.startswith("  "):
                g, rest = line.strip().split(", ")
                h, how = rest.split(" : ")
                switched = how[len("switching on "):].split() if how != "no switching" else []
                pairs.append((number, verdict, g, h, switched))
            elif ": " in line:
                counted.append(line)
            else:
                number += 1
        self.assertEqual(len(pairs), 2)
        self.assertEqual([(int(r["class"]), r["verdict"], r["first"], r["second"], r["switching"].split())
                          for r in rows], pairs)
        self.assertEqual([(c["class"], c["verdict"], str(c["first"]), str(c["second"]),
                           [str(v) for v in c["switching"]]) for c in doc["switchings"]], pairs)
        self.assertEqual(summary, key_values(counted))
        self.assertEqual(doc["summary"], {k: number_or_text(v) for k, v in key_values(counted).items()})
        # Without --list the summary is the one table.
        args = ["--matrix", "A", "--explain", "cospectral", "explain.g6"]
        self.assertEqual(dict(list(csv.reader(io.StringIO(run(["--format", "csv"] + args, self.cwd).stdout)))[1:]),
                         key_values(run(args, self.cwd).stdout.splitlines()))

    def test_neighbours(self):
        text, rows, summary, doc = self.three(["neighbours", "g.g6"])
        head = [line for line in text if line.startswith(("graphs:", "largest", "smallest"))]
        body = [line.split(" : ") for line in text[len(head):]]
        self.assertEqual(summary["graphs"], head[0].split(": ")[1])
        largest = head[1].split(": ")[1]
        self.assertEqual(f"{summary['largest distance to a nearest graph']} (graph {summary['graph at the largest']})",
                         largest)
        self.assertEqual(doc["summary"]["graphs"], int(summary["graphs"]))
        self.assertEqual([[r["graph"], r["nearest"], r["distance"]] for r in rows], body)
        self.assertEqual([[g["graph"], g["nearest"], g["distance"]] for g in doc["graphs"]],
                         [[int(a), [int(h) for h in b.split()], float(d)] for a, b, d in body])

    def test_histogram(self):
        text, rows, summary, doc = self.three(["--matrix", "L", "histogram", "0.5", "g.g6"])
        head = key_values(line for line in text if ": " in line)
        bins = [line.split() for line in text if ": " not in line]
        self.assertEqual(head["matrix"], "L")
        del head["records_text"]
        self.assertEqual(summary, head)
        self.assertEqual([[r["low"], r["high"], r["count"]] for r in rows], bins)
        self.assertEqual(sum(b["count"] for b in doc["bins"]), doc["summary"]["records"])
        self.assertEqual(doc["summary"]["records"], 34 * 33 // 2)
        self.assertEqual([[str(b["low"]) if b["low"] != int(b["low"]) else str(int(b["low"])),
                           b["count"]] for b in doc["bins"]], [[lo, int(c)] for lo, _, c in bins])

    def test_energy(self):
        text, rows, summary, doc = self.three(["energy", "--top", "2", "--bottom", "1", "g.g6"])
        self.assertEqual(summary, {"graphs": text[0].split(": ")[1]})
        listed, which = [], None
        for line in text[1:]:
            if line.endswith(":"):
                which = line.split()[0]
            else:
                listed.append([which] + line.split(" : "))
        self.assertEqual([[r["which"], r["graph"], r["energy"]] for r in rows], listed)
        self.assertEqual([[e["which"], e["graph"], e["energy"]] for e in doc["energies"]],
                         [[w, int(g), float(e)] for w, g, e in listed])
        text, rows, summary, doc = self.three(["energy", "--width", "2", "g.g6"])
        self.assertEqual([[r["low"], r["high"], r["count"]] for r in rows], [line.split() for line in text[6:]])
        self.assertEqual(summary["matrix"], "L")
        refused = run(["--format", "csv", "energy", "--width", "2", "--top", "1", "g.g6"], self.cwd, check=False)
        self.assertEqual(refused.returncode, 1)

    def test_each_graph_commands(self):
        cases = (["polynomial", "g.g6"], ["--matrix", "A", "mates", "--among", "among.g6", "g.g6"],
                 ["closest", "2", "--among", "among.g6", "g.g6"])
        for args in cases:
            with self.subTest(args=args):
                text, rows, summary, doc = self.three(args)
                self.assertEqual(summary, {})
                if args[0] == "polynomial":
                    split = [line.split(" : ") for line in text]
                    self.assertEqual([[r["graph"], r["coefficients"]] for r in rows], split)
                    self.assertEqual([[p["graph"], p["coefficients"]] for p in doc["polynomials"]],
                                     [[int(g), [int(c) for c in cs.split()]] for g, cs in split])
                elif args[2] == "mates":
                    for line, r, m in zip(text, rows, doc["mates"]):
                        self.assertTrue(line.startswith(f"{r['graph']} A : "))
                        self.assertEqual(m["mates"], r["mates"].split())
                        if r["mates"]:
                            self.assertEqual(line, f"{r['graph']} A : mates {r['mates']}")
                        else:
                            self.assertIn(f"among the {r['candidates']} graph", line)
                    self.assertEqual(len(rows), len(text))
                else:
                    split = [line.replace(", ", " : ", 1).split(" : ") for line in text]
                    self.assertEqual([[r["graph"], r["other"], r["distance"]] for r in rows], split)
                    self.assertEqual(len(doc["closest"]), len(split))

    def test_the_summary_file(self):
        with tempfile.TemporaryDirectory() as d:
            r = run(["--format", "csv", "--summary", os.path.join(d, "s.csv"), "neighbours", "g.g6"], self.cwd)
            self.assertEqual(r.stderr, "")
            with open(os.path.join(d, "s.csv")) as f:
                summary = dict(csv.reader(f))
            self.assertEqual(summary["name"], "value")
            self.assertEqual(summary["graphs"], "34")
        refused = run(["--summary", "x.csv", "neighbours", "g.g6"], self.cwd, check=False)
        self.assertEqual((refused.returncode, refused.stdout), (1, ""))

    def test_the_same_bytes_into_a_file_in_parts_and_under_mpirun(self):
        for form in ("csv", "json"):
            for args in (["nearest", "9", "g.g6"], ["--matrix", "A", "--list", "cospectral", "g.g6"],
                         ["histogram", "0.5", "g.g6"]):
                with self.subTest(form=form, args=args):
                    alone = run(["--format", form] + args, self.cwd).stdout
                    with tempfile.TemporaryDirectory() as d:
                        out = os.path.join(d, "out")
                        run(["--format", form, "--output", out] + args, self.cwd)
                        with open(out) as f:
                            self.assertEqual(f.read(), alone)
                        self.assertEqual(run(["--format", form, "--parts", "3"] + args, self.cwd).stdout, alone)
                        if MPIRUN:
                            r = subprocess.run([MPIRUN, "--allow-run-as-root", "--oversubscribe", "--mca",
                                                "btl_vader_single_copy_mechanism", "none", "--mca",
                                                "orte_tmpdir_base", d, "-np", "2", SEARCH, "--format", form,
                                                "--output", out] + args, cwd=self.cwd, capture_output=True,
                                               text=True)
                            self.assertEqual(r.returncode, 0, r.stderr)
                            with open(out) as f:
                                self.assertEqual(f.read(), alone)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
