"""The commands of spectral_search from Python: exact cospectral classes,
and pair results whose distances are distance()'s, bit for bit."""
import itertools
import os
import pathlib
import shutil
import subprocess

import numpy as np
import pytest

import spectral_toolkit as st
from conftest import x87

GENG = shutil.which("nauty-geng") or shutil.which("geng")


@pytest.fixture(scope="module")
def graphs_on_7(tmp_path_factory):
    if GENG is None:
        pytest.skip("nauty-geng is not installed")
    lines = subprocess.run([GENG, "-q", "7"], check=True, capture_output=True).stdout
    path = tmp_path_factory.mktemp("geng") / "graphs7.g6"
    path.write_bytes(lines)
    return path, lines.split()


@pytest.mark.parametrize("matrix,with_mate", [("A", 110), ("L", 130), ("Q", 102)])
def test_cospectral_counts_on_7_vertices_are_the_published_ones(graphs_on_7, matrix, with_mate):
    path, lines = graphs_on_7
    classes = st.cospectral_classes(path, matrix=matrix)
    assert sum(len(c) for c in classes) == with_mate
    assert all(list(c) == sorted(c) for c in classes) and [c[0] for c in classes] == sorted(c[0] for c in classes)
    # Independently: the graphs with another at distance below 1e-9.
    near = st.pairs_below(path, "1e-9", matrix=matrix)
    assert len({g for i, j, _ in near for g in (i, j)}) == with_mate
    # The same classes from the graphs in memory as from the file.
    assert st.cospectral_classes(lines, matrix=matrix) == classes


def test_cospectral_counts_on_4_to_6_vertices():
    if GENG is None:
        pytest.skip("nauty-geng is not installed")
    for n, with_mate in [(4, 0), (5, 2), (6, 10)]:
        lines = subprocess.run([GENG, "-q", str(n)], check=True, capture_output=True).stdout.split()
        assert sum(len(c) for c in st.cospectral_classes(lines, matrix="A")) == with_mate


@pytest.fixture(scope="module")
def all_pairs(request):
    """The 34 graphs on 5 vertices and every pair's distance() for Q."""
    graphs = [a for _, a in request.getfixturevalue("example_graphs")]
    d = {(i, j): st.distance(graphs[i], graphs[j]) for i, j in itertools.combinations(range(len(graphs)), 2)}
    return graphs, d


def test_pair_commands_report_the_distance_tools_distances(all_pairs):
    graphs, d = all_pairs
    ordered = sorted(d, key=lambda p: (d[p], p))
    bound = np.longdouble("0.5")
    below = st.pairs_below(graphs, "0.5")
    assert [(i, j) for i, j, _ in below] == [p for p in ordered if d[p] < bound - np.longdouble(1e-11)]
    nearest = st.nearest_pairs(graphs, 25)
    assert [(i, j) for i, j, _ in nearest] == ordered[:25]
    for i, j, dist in below + nearest:
        assert isinstance(dist, np.longdouble) and np.array_equal(x87(dist), x87(d[(i, j)]))
    assert len(st.nearest_pairs(graphs, 10**6)) == len(d)
    assert st.nearest_pairs(graphs, 0) == []

    for g, mates, dist in st.neighbours(graphs):
        others = {h: d[tuple(sorted((g, h)))] for h in range(len(graphs)) if h != g}
        assert dist == min(others.values())
        assert mates == tuple(h for h in sorted(others) if others[h] == dist)


def test_far_pairs_are_those_of_every_pair(all_pairs):
    graphs, d = all_pairs
    ordered = sorted(d, key=lambda p: (d[p], p))
    tolerance = np.longdouble(1e-11)
    kth = d[ordered[-40]]
    # farthest: the 40 largest and every pair tied with the 40th.
    farthest = st.farthest_pairs(graphs, 40)
    assert [(i, j) for i, j, _ in farthest] == [p for p in ordered if d[p] >= kth]
    assert len(farthest) >= 40
    above = st.pairs_above(graphs, str(kth))
    assert [(i, j) for i, j, _ in above] == [p for p in ordered if d[p] > kth + tolerance]
    low, high = d[ordered[-200]], d[ordered[-5]]
    between = st.pairs_between(graphs, str(low), str(high))
    assert [(i, j) for i, j, _ in between] == [p for p in ordered if low + tolerance < d[p] < high - tolerance]
    # min: only the pairs above it, all of them when fewer than k.
    floor = d[ordered[-10]]
    assert [(i, j) for i, j, _ in st.farthest_pairs(graphs, 40, min=floor)] == \
        [p for p in ordered if d[p] > floor + tolerance]
    for i, j, dist in farthest + above + between:
        assert isinstance(dist, np.longdouble) and np.array_equal(x87(dist), x87(d[(i, j)]))
    assert len(st.farthest_pairs(graphs, 10**6)) == len(d)
    assert st.farthest_pairs(graphs, 0) == []
    assert st.pairs_between(graphs, 1, 1) == []


def test_histogram_counts_every_pair_in_its_bin(all_pairs):
    graphs, d = all_pairs
    width = np.longdouble("0.25")
    edges, counts = st.histogram(graphs, "0.25")
    assert counts.sum() == len(d) and counts[-1] > 0
    assert len(edges) == len(counts) + 1 and edges[1] == width
    expected = np.zeros(len(counts), dtype=np.uint64)
    for dist in d.values():
        k = 0
        while np.longdouble(k + 1) * width <= dist:
            k += 1
        expected[k] += 1
    assert np.array_equal(counts, expected)


def test_search_refuses_bad_input(tmp_path):
    with pytest.raises(TypeError, match="not one graph"):
        st.cospectral_classes("C~")
    with pytest.raises(ValueError, match="matrix must be"):
        st.neighbours(["C~", "Cr"], matrix="B")
    with pytest.raises(ValueError, match="above 62"):
        st.cospectral_classes([np.zeros((63, 63), dtype=np.uint8)])
    bad = tmp_path / "bad.g6"
    bad.write_text("C~\nD~\n")
    with pytest.raises(ValueError, match="line 2"):
        st.cospectral_classes(bad)
    with pytest.raises(FileNotFoundError):
        st.pairs_below(tmp_path / "missing.g6", 1)
    with pytest.raises(ValueError, match="width"):
        st.histogram(["C~", "Cr"], 0)
    with pytest.raises(ValueError, match="threads"):
        st.cospectral_classes(["C~", "Cr"], threads=0)
    with pytest.raises(ValueError, match="k must be"):
        st.nearest_pairs(["C~", "Cr"], -1)
    with pytest.raises(ValueError, match="k must be"):
        st.farthest_pairs(["C~", "Cr"], -1)
    with pytest.raises(ValueError, match="a <= b"):
        st.pairs_between(["C~", "Cr"], 2, 1)
    with pytest.raises(ValueError, match="must be a number"):
        st.pairs_above(["C~", "Cr"], "x")


def test_graphs_in_memory_are_searched_as_their_graph6_file(tmp_path, monkeypatch):
    lines = ["C~", "Cr", "C^", "CF", "Cr", "CN"]
    path = tmp_path / "graphs.g6"
    path.write_text("".join(line + "\n" for line in lines))
    from_file = st.nearest_pairs(path, 10, matrix="A")
    # Nothing is written on the way: a missing temporary directory is no matter.
    monkeypatch.setenv("TMPDIR", str(tmp_path / "missing"))
    assert st.nearest_pairs(lines, 10, matrix="A") == from_file
    assert st.cospectral_classes(lines, matrix="A") == st.cospectral_classes(path, matrix="A")


def run_spectral_search(*arguments):
    from conftest import BIN_DIR
    program = os.path.join(BIN_DIR, "spectral_search")
    if not os.access(program, os.X_OK):
        pytest.fail(f"{program} is not built")
    return subprocess.run([program, *arguments], check=True, capture_output=True, text=True).stdout.splitlines()


@pytest.mark.parametrize("matrix", ["L", "Q"])
def test_the_same_answers_as_spectral_search(graphs_on_7, matrix):
    path, _ = graphs_on_7

    def pair_lines(pairs):
        return [(f"{i + 1}, {j + 1}", float(d)) for i, j, d in pairs]

    def program_pairs(lines):
        return [(line.split(" : ")[0], float(line.split(" : ")[1])) for line in lines]

    for mine, theirs in [(st.pairs_below(path, "0.3", matrix=matrix), ["below", "0.3"]),
                         (st.nearest_pairs(path, 300, matrix=matrix), ["nearest", "300"])]:
        expected = program_pairs(run_spectral_search("--matrix", matrix, *theirs, str(path)))
        assert [p for p, _ in pair_lines(mine)] == [p for p, _ in expected]
        assert all(abs(a - b) < 1e-11 for (_, a), (_, b) in zip(pair_lines(mine), expected))
    lines = run_spectral_search("--matrix", matrix, "neighbours", str(path))
    listed = [line for line in lines if line[0].isdigit()]
    mine = st.neighbours(path, matrix=matrix)
    assert [f"{g + 1} : {' '.join(str(h + 1) for h in mates)}" for g, mates, _ in mine] == \
        [line.rsplit(" : ", 1)[0] for line in listed]


def test_characteristic_polynomial_is_exact_and_is_what_cospectral_decides_by(graphs_on_7):
    # K4 for A: (x - 3)(x + 1)^3; L(K_40) = x (x - 40)^39, past 128 bits.
    assert st.characteristic_polynomial("C~", matrix="A") == [1, 0, -6, -8, -3]
    k40 = np.ones((40, 40), dtype=np.uint8) - np.eye(40, dtype=np.uint8)
    p = st.characteristic_polynomial(k40, matrix="L")
    assert p[-2] == (-40) ** 39 and p[-1] == 0 and all(type(c) is int for c in p)
    path, lines = graphs_on_7
    classes = st.cospectral_classes(path, matrix="A")
    polys = [tuple(st.characteristic_polynomial(g, matrix="A")) for g in lines]
    for c in classes:
        assert len({polys[g] for g in c}) == 1
    assert len(set(polys)) == len(lines) - sum(len(c) - 1 for c in classes)
    with pytest.raises(ValueError):
        st.characteristic_polynomial("C~", matrix="X")


@pytest.mark.parametrize("matrix", ["A", "L", "Q"])
def test_mates_are_the_rest_of_the_class(graphs_on_7, matrix):
    path, lines = graphs_on_7
    by_graph = {g: c for c in st.cospectral_classes(path, matrix=matrix) for g in c}
    # A few graphs in a class and a few in none; their mates named by
    # canonical form are as many as the rest of the class, and the same
    # from geng as from the file.
    chosen = [c[0] for c in list(by_graph.values())[:5]] + [g for g in range(30) if g not in by_graph][:3]
    for g in chosen:
        found = st.mates(lines[g], matrix=matrix)
        assert len(found) == len(by_graph.get(g, (g,))) - 1
        assert found == sorted(found)
        assert st.mates(lines[g], matrix=matrix, among=path) == found
        assert st.mates(lines[g], matrix=matrix, among=[lines[h] for h in by_graph.get(g, ())]) == found


@pytest.mark.parametrize("matrix", ["A", "Q"])
def test_min_leaves_out_the_pairs_at_or_below_it(graphs_on_7, matrix):
    path, _ = graphs_on_7
    floor = np.longdouble(0) + np.longdouble(1e-11)
    every = st.pairs_below(path, "1e6", matrix=matrix)
    above = [p for p in every if p[2] > floor]
    assert st.pairs_below(path, "1", matrix=matrix, min=0) == [p for p in above if p[2] < 1 - np.longdouble(1e-11)]
    assert st.nearest_pairs(path, 30, matrix=matrix, min="0") == above[:30]
    least = {}
    for i, j, d in above:
        for g in (i, j):
            least[g] = min(least.get(g, d), d)
    found = st.neighbours(path, matrix=matrix, min=0)
    assert {g: d for g, _, d in found} == least


FOUR = ["C~", "Cr", "C^", "CF"]

BAD_NUMBERS = [
    # (call, error, the module's words)
    (lambda: st.pairs_below(FOUR, [0.5]), TypeError, "the bound must be a real number or a str of one, not list"),
    (lambda: st.pairs_below(FOUR, np.array([0.5, 0.6])), TypeError, "the bound must be a real number"),
    (lambda: st.pairs_below(FOUR, None), TypeError, "not NoneType"),
    (lambda: st.pairs_below(FOUR, True), TypeError, "not bool"),
    (lambda: st.pairs_below(FOUR, 1j), TypeError, "not complex"),
    (lambda: st.pairs_below(FOUR, "half"), ValueError, "the bound must be a number, not 'half'"),
    (lambda: st.pairs_below(FOUR, 2**16400), ValueError, "must be finite, not an int of 16401 bits"),
    (lambda: st.histogram(FOUR, [0.25]), TypeError, "the width must be a real number"),
    (lambda: st.nearest_pairs(FOUR, 2.0), TypeError, "k must be an integer, not float 2.0"),
    (lambda: st.nearest_pairs(FOUR, "3"), TypeError, "k must be an integer, not str"),
    (lambda: st.neighbours(FOUR, threads=2.0), TypeError, "threads must be an integer"),
    (lambda: st.cospectral_classes(FOUR, threads=None), TypeError, "threads must be an integer"),
    (lambda: st.spectrum("C~", threads="2"), TypeError, "threads must be an integer"),
    (lambda: st.laplacian_energy("C~", threads=[2]), TypeError, "threads must be an integer"),
]


@pytest.mark.parametrize("call,error,words", BAD_NUMBERS)
def test_numbers_of_a_wrong_type_are_refused_in_the_modules_words(call, error, words):
    with pytest.raises(error) as refused:
        call()
    assert words in str(refused.value) and "incompatible function arguments" not in str(refused.value)


def test_numbers_of_every_real_type_are_taken():
    import fractions
    expected = st.pairs_below(FOUR, "2.5")
    for bound in (2.5, np.float32(2.5), np.longdouble("2.5"), fractions.Fraction(5, 2)):
        assert st.pairs_below(FOUR, bound) == expected
    assert st.pairs_below(FOUR, np.int8(3)) == st.pairs_below(FOUR, 3)
    assert len(st.pairs_below(FOUR, 10**4500)) == 6  # more digits than Python turns into text
    # A k beyond any count of pairs is every pair, as a large one is.
    assert st.nearest_pairs(FOUR, 10**30, threads=np.int64(1)) == st.nearest_pairs(FOUR, 6)


def test_a_file_the_system_cannot_read_is_an_oserror_with_errno_and_name():
    # /proc/self/mem opens, but reading its first page fails (EIO).
    with pytest.raises(OSError) as failed:
        st.cospectral_classes(pathlib.Path("/proc/self/mem"))
    assert failed.value.errno and failed.value.filename == "/proc/self/mem"


WRITES_NOTHING = """
import pathlib, resource, sys, numpy as np, spectral_toolkit as st
lines = ["C~", "Cr", "C^", "CF", "Cr", "CN"]
path = pathlib.Path(sys.argv[1])
# From here a write of one byte anywhere ends this process (SIGXFSZ).
resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
st.spectrum(lines); st.distance(lines[0], lines[1]); st.laplacian_energy(lines)
list(st.read_graph6(path)); st.open_records(sys.argv[2])
for graphs in (lines, path):
    st.cospectral_classes(graphs, keep_copies=True); st.pairs_below(graphs, 1, keep_copies=True)
    st.nearest_pairs(graphs, 3, keep_copies=True)
    st.neighbours(graphs, keep_copies=True); st.histogram(graphs, 0.5, keep_copies=True)
print("done")
"""


def test_nothing_is_written_so_a_full_disk_or_temporary_directory_is_no_matter(tmp_path, run_program):
    # The module keeps everything in memory: under a file size limit of 0
    # with TMPDIR on an empty directory, every public function still works
    # and writes no file.
    import sys
    (tmp_path / "graphs.g6").write_text("C~\nCr\nC^\nCF\nCr\nCN\n")
    (tmp_path / "tmp").mkdir()
    records = run_program("slaplacian_distances", "graphs.txt", "7\n") / "distances.dat"
    env = dict(os.environ, TMPDIR=str(tmp_path / "tmp"))
    done = subprocess.run([sys.executable, "-c", WRITES_NOTHING, str(tmp_path / "graphs.g6"), str(records)],
                          env=env, capture_output=True, text=True, cwd=tmp_path / "tmp")
    assert (done.returncode, done.stdout, done.stderr) == (0, "done\n", "")
    assert list((tmp_path / "tmp").iterdir()) == []


def test_nearest_pairs_among_many_equal_graphs_come_without_every_pair():
    # 300000 copies of one graph: C(300000, 2) pairs at 0, of which the
    # first three are wanted; the search counts them and takes three.
    graphs = [np.array([[0, 1], [1, 0]])] * 300000
    nearest = st.nearest_pairs(graphs, 3, keep_copies=True)
    assert [(i, j) for i, j, _ in nearest] == [(0, 1), (0, 2), (0, 3)]
    assert all(d == 0 for _, _, d in nearest)


def test_generalized_spectrum_count_on_7_vertices_is_the_published_one(graphs_on_7):
    path, _ = graphs_on_7
    assert sum(len(c) for c in st.cospectral_classes(path, matrix="AC")) == 40


def _defined_matrix(a, matrix):
    """The matrix by its definition, with numpy (distances by repeated
    products of A)."""
    a = np.asarray(a, dtype=float)
    n = a.shape[0]
    degrees = a.sum(axis=1)
    if matrix == "S":
        return np.ones((n, n)) - np.eye(n) - 2 * a
    if matrix == "N":
        inverse_root = np.array([1 / np.sqrt(d) if d > 0 else 0 for d in degrees])
        return np.diag((degrees > 0).astype(float)) - inverse_root[:, None] * a * inverse_root[None, :]
    d = np.zeros((n, n))
    reach = np.eye(n)
    walk = np.eye(n)
    for k in range(1, n):
        walk = walk @ (a + np.eye(n))
        newly = (walk > 0) & (reach == 0)
        d[newly] = k
        reach[newly] = 1
    transmissions = np.diag(d.sum(axis=1))
    return {"D": d, "DL": transmissions - d, "DQ": transmissions + d}[matrix]


@pytest.mark.parametrize("matrix", ["S", "N", "D", "DL", "DQ"])
def test_spectrum_and_distance_take_the_search_matrices(matrix):
    import networkx as nx
    graphs = [nx.path_graph(5), nx.cycle_graph(6), nx.petersen_graph(), nx.star_graph(4)]
    found = st.spectrum(graphs, matrix=matrix)
    for g, values in zip(graphs, found):
        expected = np.linalg.eigvalsh(_defined_matrix(nx.to_numpy_array(g), matrix))
        assert np.allclose(values.astype(float), expected, atol=1e-9)
    assert st.distance(graphs[0], graphs[0], matrix=matrix) == 0
    assert st.distance(graphs[0], graphs[3], matrix=matrix) > 0


def test_the_search_matrices_refuse_what_they_cannot_take():
    import networkx as nx
    apart = nx.empty_graph(3)
    with pytest.raises(ValueError, match="not connected"):
        st.spectrum(apart, matrix="D")
    with pytest.raises(ValueError, match="not connected"):
        st.cospectral_classes([apart, nx.path_graph(3)], matrix="DL")
    with pytest.raises(ValueError, match="matrix must be"):
        st.pairs_below([nx.path_graph(3)], 0.5, matrix="AC")
    # N takes isolated vertices: a zero eigenvalue each.
    assert list(st.spectrum(apart, matrix="N")) == [0, 0, 0]
