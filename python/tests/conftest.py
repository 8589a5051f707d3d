"""Fixtures: the example catalogues, and runs of the programs on them."""
import os
import shutil
import subprocess

import numpy as np
import pytest

SOURCE_DIR = os.environ.get("SPECTRAL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.path.abspath(os.environ.get("SPECTRAL_BIN_DIR", os.path.join(SOURCE_DIR, "build", "bin")))


def read_catalogue(path):
    """[(graph number, matrix as long double)] of a catalogue file."""
    graphs = []
    with open(path) as lines:
        rows = [line.split() for line in lines if line.strip()]
    k = 0
    while k < len(rows):
        number = int(" ".join(rows[k]).split(",")[0].split()[-1])
        n = len(rows[k + 1])
        m = np.array([[np.longdouble(x) for x in row] for row in rows[k + 1:k + 1 + n]], dtype=np.longdouble)
        graphs.append((number, m))
        k += 1 + n
    return graphs


def x87(values):
    """The ten bytes of each x87 value (the slot's last six are padding)."""
    a = np.ascontiguousarray(values, dtype=np.longdouble)
    return a.view(np.uint8).reshape(a.shape + (16,))[..., :10]


@pytest.fixture(scope="session")
def example_graphs():
    """The 34 graphs on 5 vertices of examples/graphs.txt, 0/1 uint8."""
    return [(number, m.astype(np.uint8)) for number, m in read_catalogue(os.path.join(SOURCE_DIR, "examples", "graphs.txt"))]


@pytest.fixture(scope="session")
def run_program(tmp_path_factory):
    """run_program(tool, catalogue, menu input) -> the directory of a run of
    the tool on a copy of the example catalogue; each run once a session."""
    done = {}

    def run(tool, catalogue, menu):
        if (tool, catalogue) in done:
            return done[(tool, catalogue)]
        program = os.path.join(BIN_DIR, tool)
        if not os.access(program, os.X_OK):
            pytest.fail(f"{program} is not built")
        directory = tmp_path_factory.mktemp(tool)
        shutil.copy(os.path.join(SOURCE_DIR, "examples", catalogue), directory / catalogue)
        subprocess.run([program], cwd=directory, input=menu, text=True, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        done[(tool, catalogue)] = directory
        return directory

    return run
