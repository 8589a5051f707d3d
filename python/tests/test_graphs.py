"""The ways a graph comes in, the published facts, and the errors."""
import itertools
import os
import random
import warnings

import numpy as np
import pytest

import spectral_toolkit as st
from conftest import x87

nx = pytest.importorskip("networkx")


def some_graphs():
    rng = random.Random(15)
    graphs = [nx.petersen_graph(), nx.path_graph(7), nx.complete_bipartite_graph(3, 4), nx.empty_graph(3)]
    graphs += [nx.gnp_random_graph(rng.randint(1, 14), 0.4, seed=rng.randint(0, 10**6)) for _ in range(12)]
    # Node labels of any kind, in G.nodes order.
    graphs.append(nx.relabel_nodes(nx.cycle_graph(6), {k: "abcdef"[k] for k in range(6)}))
    return graphs


@pytest.mark.parametrize("matrix", ["A", "L", "Q"])
def test_networkx_graph6_and_numpy_give_the_same_spectrum(matrix):
    for g in some_graphs():
        a = nx.to_numpy_array(g, nodelist=list(g.nodes), dtype=np.uint8)
        line = nx.to_graph6_bytes(nx.convert_node_labels_to_integers(g), header=False).strip()
        expected = x87(st.spectrum(g, matrix=matrix))
        for same in (a, a.astype(bool), a.astype(float), line, line.decode(), a.astype(np.longdouble)):
            assert np.array_equal(x87(st.spectrum(same, matrix=matrix)), expected)
        # A 0/1 matrix given as is is the adjacency matrix a catalogue holds.
        assert np.array_equal(x87(st.spectrum(a, matrix=matrix, given=True)), expected)
    # An iterable of mixed kinds, each in turn.
    mixed = [nx.path_graph(4), "C~", np.ones((3, 3), dtype=int) - np.eye(3, dtype=int)]
    assert [list(s) for s in st.spectrum(mixed, matrix="A")] == [list(st.spectrum(g, matrix="A")) for g in mixed]
    assert len(st.spectrum(np.zeros((5, 4, 4), dtype=np.uint8))) == 5


def test_spectra_are_the_known_ones():
    assert list(st.spectrum(nx.petersen_graph(), matrix="A")) == [-2] * 4 + [1] * 5 + [3]
    assert list(st.spectrum(nx.complete_graph(5), matrix="L")) == [0, 5, 5, 5, 5]
    assert list(st.spectrum(nx.star_graph(4), matrix="Q")) == [0, 1, 1, 1, 5]
    assert st.spectrum(np.zeros((1, 1)), matrix="A").dtype == np.longdouble


def test_path_and_cycle_adjacency_spectra_are_two_apart():
    for n in range(3, 33):
        assert abs(st.distance(nx.path_graph(n), nx.cycle_graph(n), matrix="A") - 2) < 1e-9, n


@pytest.mark.parametrize("matrix", ["L", "Q"])
def test_an_added_edge_moves_the_laplacian_spectra_by_exactly_two(matrix):
    rng = random.Random(2)
    for _ in range(40):
        g = nx.gnp_random_graph(rng.randint(2, 12), 0.5, seed=rng.randint(0, 10**6))
        missing = [e for e in itertools.combinations(g.nodes, 2) if not g.has_edge(*e)]
        if not missing:
            continue
        h = g.copy()
        h.add_edge(*rng.choice(missing))
        assert abs(st.distance(g, h, matrix=matrix) - 2) < 1e-9


def test_laplacian_energies_of_stars_and_complete_graphs():
    for n in range(2, 33):
        star = nx.star_graph(n - 1)
        assert abs(st.laplacian_energy(star) - (2 * n - 4 + np.longdouble(4) / n)) < 1e-9, n
        assert abs(st.laplacian_energy(nx.complete_graph(n)) - 2 * (n - 1)) < 1e-9, n
    energies = st.laplacian_energy([nx.star_graph(3), nx.complete_graph(4)])
    assert energies.dtype == np.longdouble and energies.shape == (2,)


def test_distance_pads_the_shorter_spectrum_with_zeros():
    # As the tools do when a catalogue mixes orders.
    d = st.distance(nx.path_graph(3), nx.path_graph(5), matrix="Q")
    x, y = st.spectrum(nx.path_graph(3)), st.spectrum(nx.path_graph(5))
    assert d == np.sum(np.abs(np.concatenate([x, [0, 0]]) - y))


BAD = [
    (np.zeros((3, 4)), ValueError, "square"),
    (np.zeros(4), TypeError, "iterable"),
    (np.array([[0, 2], [2, 0]]), ValueError, "only 0 and 1"),
    (np.array([[0, 1], [0, 0]]), ValueError, "symmetric"),
    (np.eye(3), ValueError, "loop"),
    (np.zeros((0, 0)), ValueError, "no vertex"),
    (np.zeros((33, 33)), ValueError, "above 32"),
    (np.array([["a", "b"], ["c", "d"]]), TypeError, "numeric"),
    ("D~", ValueError, "graph6"),              # too short for order 5
    ("D?{\x7f", ValueError, "graph6"),         # a byte outside graph6's range
    ("C~\nC~", ValueError, "one graph6 line"),
    ("Cé", ValueError, "ASCII"),
    ("", ValueError, "graph6"),
    (42, TypeError, "iterable"),
    ([[0, 1], [1, 0]], TypeError, "list"),
    ([nx.path_graph(3), None], TypeError, "NoneType"),
    (nx.DiGraph([(0, 1)]), ValueError, "directed"),
    (nx.MultiGraph([(0, 1)]), ValueError, "multigraph"),
    (nx.Graph([(0, 0), (0, 1)]), ValueError, "loop"),
]


@pytest.mark.parametrize("bad,error,words", BAD)
def test_bad_graphs_are_refused_clearly(bad, error, words):
    with pytest.raises(error, match=words):
        st.spectrum(bad)


def test_bad_matrices_and_arguments_are_refused_clearly():
    with pytest.raises(ValueError, match="not finite"):
        st.spectrum(np.array([[0, np.nan], [np.nan, 0]]), given=True)
    with pytest.raises(ValueError, match="symmetric"):
        st.spectrum(np.array([[0, 1.5], [2.5, 0]]), given=True)
    with pytest.raises(TypeError, match="given=True"):
        st.spectrum("C~", given=True)
    with pytest.raises(ValueError, match="matrix must be"):
        st.spectrum(nx.path_graph(3), matrix="X")
    with pytest.raises(TypeError, match="two graphs"):
        st.distance([nx.path_graph(3)], nx.path_graph(3))
    with pytest.raises(ValueError, match="above 32"):
        st.laplacian_energy(nx.path_graph(33))


TOP = np.ldexp(np.longdouble(1), 979)  # the largest entry the Jacobi method's arithmetic carries
TINY = np.longdouble("1e-3000")        # its square underflows the extended format

OUT_OF_RANGE = [
    # The rounding to 12 decimals goes through double: 1e300 * 10^12 was inf.
    (np.array([[0, 1e300], [1e300, 0]]), "A", r"entry \(1, 2\) of the matrix is 1e\+300, above 2\^979"),
    (np.array([[0, 1e300], [1e300, 0]]), "Q", r"entry \(1, 1\) of its signless Laplacian Q is 1e\+300"),
    # Entries within the bound whose row sums are not.
    (np.full((3, 3), TOP), "L", r"entry \(1, 1\) of its Laplacian L is .*, above 2\^979"),
    # Twice the bound: the eigenvalue 32 * 2^980 came out inf.
    (np.full((32, 32), 2 * TOP), "A", r"above 2\^979"),
    # A pivot and a diagonal difference whose squares underflow: r = 0, NaN.
    (np.array([[0, TINY], [TINY, 0]], dtype=np.longdouble), "A", "underflow"),
]


@pytest.mark.parametrize("m,matrix,words", OUT_OF_RANGE)
def test_entries_out_of_the_jacobi_range_are_refused_never_infinite(m, matrix, words):
    with pytest.raises(ValueError, match=words):
        st.spectrum(m, matrix=matrix, given=True)
    with pytest.raises(ValueError, match=words):
        st.distance(m, np.zeros((1, 1)), matrix=matrix, given=True)
    if matrix == "A":
        with pytest.raises(ValueError, match=words):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                st.laplacian_energy([np.zeros((1, 1)), m], given=True)


def test_entries_within_the_jacobi_range_give_finite_and_exact_spectra():
    # Every entry at the bound, order 32: the eigenvalue 32 * 2^979 stays finite.
    top = st.spectrum(np.full((32, 32), TOP), matrix="A", given=True)
    assert np.all(np.isfinite(top)) and abs(top[-1] / (32 * TOP) - 1) < 1e-15
    # Tiny entries beside a diagonal that sets them apart are no trouble.
    apart = np.array([[1, TINY], [TINY, 2]], dtype=np.longdouble)
    assert list(st.spectrum(apart, matrix="A", given=True)) == [1, 2]


NOT_LAPLACIANS = [
    # The energy tool's rule, in its words (energy/laplacian_rule.cpp).
    ([[1, -1], [-1, 2]], "not a graph Laplacian: row 2 sums to 1, not 0"),
    ([[2, -2], [-2, 2]], "off the diagonal: entry (1, 2) is -2"),
    # Not symmetric: the tool reads the upper triangle, and so does the module.
    ([[1, -1], [0, 1]], "it is not symmetric: entry (1, 2) is -1, entry (2, 1) is 0; row 2 sums to 1, not 0"),
]


def test_laplacian_energy_warns_of_what_is_no_laplacian_as_the_tool_does(tmp_path):
    from conftest import BIN_DIR
    import subprocess
    matrices = [np.array(m) for m, _ in NOT_LAPLACIANS] + [np.array([[1, -1], [-1, 1]])]
    (tmp_path / "graphs_L.txt").write_text("".join(
        f"Graph {k}, n = 2\n" + "".join(" ".join(str(x) for x in row) + "\n" for row in m)
        for k, m in enumerate(matrices, 1)))
    tool = subprocess.run([os.path.join(BIN_DIR, "laplacian_energy")], cwd=tmp_path, input="4\n", text=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    told = {int(line.split("warning: graph ")[1].split(":")[0]): line.split(": ", 4)[4].split(": ", 1)[1]
            for line in tool.stderr.splitlines() if "warning: graph " in line}
    energies = st.open_records(tmp_path / "energy.dat")["energy"]
    for k, (m, words) in enumerate(zip(matrices, [w for _, w in NOT_LAPLACIANS]), 1):
        with pytest.warns(UserWarning) as caught:
            energy = st.laplacian_energy(m, given=True)
        assert [str(w.message) for w in caught] == [told[k]] and words in told[k]
        assert np.array_equal(x87(energy), x87(energies[k - 1]))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert st.laplacian_energy(matrices[-1], given=True) == 2 and 4 not in told
    # Several at once: each warning names its matrix.
    with pytest.warns(UserWarning, match="^matrix 1: not a graph Laplacian"):
        st.laplacian_energy([matrices[-1], matrices[0]], given=True)
