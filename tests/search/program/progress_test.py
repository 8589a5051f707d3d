#!/usr/bin/env python3
"""spectral_search's progress on standard error, through a pseudo-terminal:
one line redrawn in place and erased at the end on a terminal, plain lines
with --progress, nothing with --quiet or off a terminal, the hint on a
terminal waiting for standard input; standard output byte-identical in
every case.  Nothing here depends on how fast the run is: the line is drawn
at once on a terminal, and a log's last line is written at the end.

    progress_test.py SPECTRAL_SEARCH [NAUTY_GENG]
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import unittest

SEARCH = sys.argv[1] if len(sys.argv) > 1 else "spectral_search"
GENG = sys.argv[2] if len(sys.argv) > 2 else ""

# The 34 graphs on 5 vertices as a catalogue: enough points for the far
# queries to sweep the sign vectors rather than compare every pair.
GRAPHS_5 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples", "graphs.txt")

# Eleven graphs on 4 vertices.
# The 11 graphs on 4 vertices (nauty-geng 4), no two isomorphic.
GRAPHS = ["C?", "CC", "CE", "CF", "CQ", "CU", "CT", "CV", "C]", "C^", "C~"]


def read_all(fd):
    """Everything the other end writes until it closes."""
    data = b""
    while True:
        try:
            ready, _, _ = select.select([fd], [], [], 60)
            if not ready:
                break
            chunk = os.read(fd, 65536)
        except OSError:  # EIO: the other end is closed
            break
        if not chunk:
            break
        data += chunk
    return data


def on_terminal(args, cwd, stdin_text=None):
    """Runs with standard error (and, given text, standard input) on a
    pseudo-terminal; returns status, standard output and what the terminal
    showed."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO  # what is typed is not shown back
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    p = subprocess.Popen([SEARCH] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=slave,
                         stdin=slave if stdin_text is not None else subprocess.DEVNULL)
    os.close(slave)
    if stdin_text is not None:
        os.write(master, stdin_text.encode() + b"\x04")  # ^D: the end of the input
    out = p.stdout.read()
    p.stdout.close()
    shown = read_all(master)
    os.close(master)
    return p.wait(), out, shown


class progress(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.cwd = cls.dir.name
        with open(os.path.join(cls.cwd, "g.g6"), "w") as f:
            f.write("\n".join(GRAPHS) + "\n")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def plain(self, args):
        r = subprocess.run([SEARCH] + args, cwd=self.cwd, capture_output=True, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def test_a_terminal_gets_one_line_redrawn_and_erased(self):
        for args in (["histogram", "0.5", "g.g6"], ["--list", "cospectral", "g.g6"], ["nearest", "3", "g.g6"],
                     ["--format", "json", "energy", "g.g6"], ["polynomial", "g.g6"]):
            with self.subTest(args=args):
                status, out, shown = on_terminal(args, self.cwd)
                self.assertEqual(status, 0)
                alone = self.plain(args)
                self.assertEqual(out, alone.stdout)
                self.assertEqual(alone.stderr, b"")  # off a terminal: nothing
                text = shown.decode()
                self.assertTrue(text.startswith("\rgraphs read "), repr(text))
                self.assertTrue(text.endswith("\r\x1b[K"), repr(text))
                self.assertNotIn("\n", text)  # one line, redrawn in place

    def test_each_pass_over_pairs_is_shown_as_it_begins(self):
        # A pass is drawn when it begins, the first of its name, so that it
        # is seen however short it is; then erased with the rest.
        with open(os.path.join(self.cwd, "among.g6"), "w") as f:
            f.write("\n".join(GRAPHS[::2]) + "\n")
        cases = ((["nearest", "3", "g.g6"], r"nearest pairs \d+%"),
                 (["below", "1", "g.g6"], r"pairs below \d+%"),
                 (["--count", "below", "1", "g.g6"], r"pairs below \d+%"),
                 (["--min", "0", "nearest", "2", "g.g6"], r"nearest neighbours \d+%"),
                 (["neighbours", "g.g6"], r"neighbours \d+%"),
                 (["--matrix", "A,L", "cospectral", "g.g6"], r"polynomials of L \d+%"),
                 (["closest", "2", "--among", "among.g6", "g.g6"], r"candidates \d+"),
                 (["farthest", "3", "g.g6"], r"pairs compared \d+%"),
                 (["--catalogue", GRAPHS_5, "above", "3"], r"sign vectors swept \d+%"),
                 (["--catalogue", GRAPHS_5, "--count", "between", "1", "3"], r"pairs between \d+%"))
        for args, shown_pass in cases:
            with self.subTest(args=args):
                status, out, shown = on_terminal(args, self.cwd)
                self.assertEqual(status, 0)
                self.assertEqual(out, self.plain(args).stdout)
                text = shown.decode()
                self.assertRegex(text, r"\rgraphs read [^\r]*; " + shown_pass + r"[;,]")
                self.assertTrue(text.endswith("\r\x1b[K"), repr(text))
                self.assertNotIn("\n", text)

    @unittest.skipUnless(GENG, "nauty-geng is not installed")
    def test_closest_among_geng_knows_its_total(self):
        status, out, shown = on_terminal(["closest", "1", "g.g6"], self.cwd)
        self.assertEqual(status, 0)
        self.assertEqual(out, self.plain(["closest", "1", "g.g6"]).stdout)
        self.assertRegex(shown.decode(), r"; candidates on 4 vertices \d+%")

    def test_a_log_gets_plain_lines_and_the_totals_at_the_end(self):
        args = ["--progress", "below", "1", "g.g6"]
        r = self.plain(args)
        self.assertEqual(r.stdout, self.plain(args[1:]).stdout)
        lines = r.stderr.decode().splitlines()
        self.assertNotIn("\r", r.stderr.decode())
        self.assertTrue(all(line.startswith("spectral_search: graphs read ") for line in lines[:-1]), lines)
        self.assertRegex(lines[-1], r"^spectral_search: done: graphs read 11; .* so far$")

    def test_quiet_shows_nothing_and_progress_with_quiet_is_refused(self):
        status, out, shown = on_terminal(["--quiet", "cospectral", "g.g6"], self.cwd)
        self.assertEqual((status, shown), (0, b""))
        self.assertEqual(out, self.plain(["cospectral", "g.g6"]).stdout)
        r = subprocess.run([SEARCH, "--quiet", "--progress", "cospectral", "g.g6"], cwd=self.cwd,
                           capture_output=True)
        self.assertEqual((r.returncode, r.stdout), (1, b""))

    def test_a_terminal_waiting_for_input_is_told_so(self):
        status, out, shown = on_terminal(["--quiet", "cospectral"], self.cwd, stdin_text="\n".join(GRAPHS) + "\n")
        self.assertEqual(status, 0)
        self.assertNotIn("reading graph6".encode(), shown)
        self.assertEqual(out, self.plain(["cospectral", "g.g6"]).stdout)
        status, out, shown = on_terminal(["cospectral"], self.cwd, stdin_text="\n".join(GRAPHS) + "\n")
        self.assertEqual(status, 0)
        self.assertTrue(shown.startswith("reading graph6 from standard input…\r\n".encode()), shown)
        # Off a terminal, no hint.
        r = subprocess.run([SEARCH, "cospectral"], cwd=self.cwd, input=("\n".join(GRAPHS) + "\n").encode(),
                           capture_output=True)
        self.assertEqual(r.stderr, b"")

    @unittest.skipUnless(GENG, "nauty-geng is not installed")
    def test_geng_knows_its_total(self):
        args = ["--progress", "--geng", "6", "--parts", "3", "cospectral"]
        r = self.plain(args)
        self.assertEqual(r.stdout, self.plain(args[1:]).stdout)
        last = r.stderr.decode().splitlines()[-1]
        self.assertRegex(last, r"^spectral_search: done: graphs read 156 of 156 \(100%\).*; parts done 3 of 3;")
        # In one part geng runs inside the process, edge class by edge class:
        # its graphs are counted as read all the same.
        args = ["--progress", "--geng", "6", "--matrix", "A", "cospectral"]
        r = self.plain(args)
        self.assertEqual(r.stdout, self.plain(args[1:]).stdout)
        last = r.stderr.decode().splitlines()[-1]
        self.assertRegex(last, r"^spectral_search: done: graphs read 156 of 156 \(100%\)")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
