"""Isomorphic copies in the input, st.closest and the distance energy: the
program's engines from Python, checked against the program and numpy."""
import warnings

import numpy as np
import pytest

import spectral_toolkit as st
from test_search import GENG, graphs_on_7, run_spectral_search  # noqa: F401 (graphs_on_7 is a fixture)

# K_{1,4} and C4 + K1 (A-cospectral), then each again under another labelling.
MATES_AND_COPIES = ["D?{", "Dl?", "DHS", "Ds_"]
COPY_WARNING = "graph 2 is isomorphic to graph 1, a copy of it"


@pytest.mark.parametrize("call,expected", [
    (lambda g: st.cospectral_classes(g, matrix="A"), [(0, 1)]),
    (lambda g: st.pairs_below(g, "1e-9", matrix="A"), [(0, 1, 0)]),
    (lambda g: [(i, m) for i, m, _ in st.neighbours(g, matrix="A")], [(0, (1,)), (1, (0,))]),
    (lambda g: list(st.energies(g, kind="A")), [4, 4]),
])
def test_copies_are_left_out_with_a_warning(call, expected):
    with pytest.warns(UserWarning, match=COPY_WARNING + r".*2 isomorphic copies of earlier graphs left out in all"):
        assert call(MATES_AND_COPIES) == expected
    # Distinct graphs, or copies kept: no warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        st.cospectral_classes(MATES_AND_COPIES[:2], matrix="A")
        assert st.cospectral_classes(MATES_AND_COPIES, matrix="A", keep_copies=True) == [(0, 1, 2, 3)]


@pytest.mark.parametrize("among", [False, True])
@pytest.mark.parametrize("min", [None, 0])
def test_closest_is_the_programs(graphs_on_7, tmp_path, among, min):  # noqa: F811
    path, lines = graphs_on_7
    queries = [lines[k].decode() for k in (0, 300, 700, 1043)]
    (tmp_path / "q.g6").write_text("".join(q + "\n" for q in queries))
    arguments = ["closest", "3", "--matrix", "A", "--names", "graph6", str(tmp_path / "q.g6")]
    if among:
        arguments[-1:-1] = ["--among", str(path)]
    if min is not None:
        arguments[-1:-1] = ["--min", str(min)]
    expected = run_spectral_search(*arguments)
    mine = []
    for q in queries:
        for h, d in st.closest(q, 3, matrix="A", among=path if among else None, min=min):
            name = lines[h].decode() if among else h
            mine.append((q, name, d))
    assert [f"{q}, {h}" for q, h, _ in mine] == [line.split(" : ")[0] for line in expected]
    # The distances are distance()'s, bit for bit.
    assert all(d == st.distance(q, h, matrix="A") for q, h, d in mine)
    if min is not None:
        assert all(d > 1e-11 for _, _, d in mine)


def test_closest_refuses_what_it_cannot_take():
    for call, error, words in [
        (lambda: st.closest("Dl?", 0), ValueError, "k must be a positive integer"),
        (lambda: st.closest("Dl?", 1, matrix="D"), ValueError, 'matrix must be "A", "L", "Q" or "S"'),
        (lambda: st.closest("Dl?", 1.5), TypeError, "k must be an integer"),
    ]:
        with pytest.raises(error, match=words):
            call()


def _distance_matrix(a):
    """All shortest-path distances by repeated squaring of reachability."""
    n = len(a)
    d = np.where(a != 0, 1, 0).astype(np.int64)
    reach = (a != 0) | np.eye(n, dtype=bool)
    for step in range(2, n):
        nxt = (reach.astype(np.int64) @ (a != 0).astype(np.int64) > 0) | reach
        d[nxt & ~reach] = step
        reach = nxt
    return d


def test_distance_energies_are_the_sums_of_numpys_eigenvalues(graphs_on_7):  # noqa: F811
    path, _ = graphs_on_7
    connected = [a for a in st.read_graph6(path) if _is_connected(a)]
    assert len(connected) == 853  # the connected graphs on 7 vertices
    mine = st.energies(connected, kind="D")
    theirs = [np.abs(np.linalg.eigvalsh(_distance_matrix(a).astype(float))).sum() for a in connected]
    assert np.allclose(mine.astype(float), theirs, rtol=0, atol=1e-9)
    # K_7: 2 (n - 1) exactly.
    assert st.energies([np.ones((7, 7), dtype=np.uint8) - np.eye(7, dtype=np.uint8)], kind="D")[0] == 12
    with pytest.raises(ValueError, match="is not connected"):
        st.energies(["C?"], kind="D")
    with pytest.raises(ValueError, match='kind must be "A", "L", "Q", "S" or "D", not \'DL\''):
        st.energies(["C~"], kind="DL")


def _is_connected(a):
    seen, todo = {0}, [0]
    while todo:
        v = todo.pop()
        for w in np.nonzero(a[v])[0].tolist():
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return len(seen) == len(a)
