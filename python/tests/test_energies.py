"""st.energies: the energy command's engine from Python, bit for bit
laplacian_energy's energies, the sum over spectrum()'s eigenvalues, and the
program's listing."""
import numpy as np
import pytest

import spectral_toolkit as st
from conftest import x87
from test_search import graphs_on_7, run_spectral_search  # noqa: F401 (graphs_on_7 is a fixture)


def test_laplacian_energies_are_the_energy_tools(example_graphs):
    graphs = [a for _, a in example_graphs]
    assert np.array_equal(x87(st.energies(graphs, kind="L")), x87(st.laplacian_energy(graphs)))


def _energy_of_spectrum(a, matrix):
    """sum |x - tr/n| over spectrum()'s eigenvalues, ascending, in long double."""
    x = st.spectrum(a, matrix=matrix)
    trace = np.longdouble(a.sum()) if matrix in ("L", "Q") else np.longdouble(0)
    d = trace / np.longdouble(len(x))
    energy = np.longdouble(0)
    for value in x:
        energy = energy + abs(value - d)
    return energy


@pytest.mark.parametrize("kind", ["A", "L", "Q"])
def test_energies_are_the_sums_over_the_spectra_and_the_programs(graphs_on_7, kind):  # noqa: F811
    path, _ = graphs_on_7
    mine = st.energies(path, kind=kind)
    graphs = list(st.read_graph6(path))
    assert mine.dtype == np.longdouble and len(mine) == len(graphs) == 1044
    assert np.array_equal(x87(mine), x87([_energy_of_spectrum(a, kind) for a in graphs]))
    listed = run_spectral_search("energy", "--list", "--matrix", kind, str(path))
    assert [line.split(" : ")[0] for line in listed] == [str(k + 1) for k in range(1044)]
    # The program's text is each energy to 12 significant digits.
    for line, e in zip(listed, mine):
        written = np.longdouble(line.split(" : ")[1])
        assert abs(written - e) <= np.longdouble("5.000001e-12") * max(1, 10 ** np.floor(np.log10(float(e) or 1))), line


def test_an_unknown_kind_is_refused():
    with pytest.raises(ValueError, match='kind must be "A", "L", "Q", "S" or "D", not \'DL\''):
        st.energies([np.zeros((2, 2), dtype=np.uint8)], kind="DL")
