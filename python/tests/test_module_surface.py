"""What a user of the module meets first: its version, its names, the
matrix letters every function takes, the numbering of graphs, the text
of a number, and the examples of its docstrings (run as doctests)."""
import doctest
import inspect
import os
import re
import subprocess

import numpy as np
import pytest

import spectral_toolkit as st
from conftest import BIN_DIR

SEARCH = os.path.join(BIN_DIR, "spectral_search")
# K_{1,4}, P_5 and C_4 + K_1: the first and the last are A-cospectral.
TRIO = ["Ds_", "DhC", "Dl?"]


def program(*arguments, stdin=""):
    return subprocess.run([SEARCH, *arguments], input=stdin, capture_output=True, text=True)


def test_version_is_the_programs():
    printed = program("--version").stdout
    assert printed == f"spectral_search (spectral graph toolkit) {st.__version__}\n"
    assert re.fullmatch(r"\d+\.\d+(\.\d+)*", st.__version__)


def test_dir_shows_only_the_documented_names():
    shown = {name for name in dir(st) if not name.startswith("__")}
    assert shown == set(st.__all__)
    assert "__version__" in dir(st)
    for name in st.__all__:
        assert hasattr(st, name), name
        assert not inspect.ismodule(getattr(st, name)), name
    # The package still works through the names it hides.
    assert {"np", "os", "warnings", "builtins", "numbers", "_core"}.isdisjoint(dir(st))


def test_every_function_teaches_its_call():
    for name in st.__all__:
        value = getattr(st, name)
        if inspect.isfunction(value):
            doc = value.__doc__ or ""
            assert ">>> " in doc and f"st.{name}(" in doc, f"{name} has no example"


def test_the_docstring_examples_give_what_they_show():
    for module in (st, st.drawing, st.records):
        found = doctest.testmod(module, extraglobs={"st": st}, optionflags=doctest.NORMALIZE_WHITESPACE)
        assert found.failed == 0, module.__name__
        assert found.attempted > 0 or module is not st


def test_the_matrix_letters_are_the_programs():
    """The program's own refusal lists the letters --matrix takes."""
    refused = program("--matrix", "X", "cospectral").stderr
    listed = re.search(r"--matrix takes (.*), or a comma list", refused).group(1)
    assert listed.replace(" or ", ", ").split(", ") == list(st.MATRICES)


LETTERS_WITH_SPECTRUM = [m for m, uses in st.MATRICES.items() if "spectrum" in uses]


@pytest.mark.parametrize("matrix", LETTERS_WITH_SPECTRUM)
def test_every_letter_with_a_spectrum_serves_every_distance_function(matrix):
    connected = ["DhC", "D~{", "Ds_"]  # D, DL and DQ need connected graphs
    spectra = st.spectrum(connected, matrix=matrix)
    assert st.distance(connected[0], connected[1], matrix=matrix) == np.sum(np.abs(spectra[0] - spectra[1]))
    assert len(st.nearest_pairs(connected, 3, matrix=matrix)) == 3
    assert len(st.pairs_below(connected, 1000, matrix=matrix)) == 3
    assert len(st.neighbours(connected, matrix=matrix)) == 3
    assert st.histogram(connected, "1", matrix=matrix)[1].sum() == 3
    assert len(st.characteristic_polynomial(connected[0], matrix=matrix)) == 6
    assert isinstance(st.cospectral_classes(connected, matrix=matrix), list)


def test_each_function_takes_the_letters_the_program_takes_for_it():
    # The spectrum-less AC: classes only.
    assert st.cospectral_classes(TRIO, matrix="AC") == []
    for call in (lambda: st.spectrum("DhC", matrix="AC"), lambda: st.pairs_below(TRIO, 1, matrix="AC"),
                 lambda: st.characteristic_polynomial("DhC", matrix="AC")):
        with pytest.raises(ValueError, match=r'must be "A", "L", "Q", "S", "N", "D", "DL".* not \'AC\''):
            call()
    # N's polynomial has rational coefficients, as the program prints them.
    n_poly = st.characteristic_polynomial("DhC", matrix="N")
    assert [str(c) for c in n_poly] == program("polynomial", "--matrix", "N", stdin="DhC\n").stdout.split(":")[1].split()
    with pytest.raises(ValueError, match='kind must be "A", "L", "Q", "S" or "D"'):
        st.energies(TRIO, kind="N")
    with pytest.raises(ValueError, match='matrix must be "A", "L", "Q" or "S"'):
        st.mates("Ds_", matrix="D")
    with pytest.raises(ValueError, match='a given matrix is read as "A", "L" or "Q"'):
        st.spectrum(np.eye(2), matrix="S", given=True)


def test_positions_are_0_based_and_programs_numbers_1_based(tmp_path):
    """numbers="programs" with format_distance writes what the program
    prints, byte for byte; the default positions index the input list."""
    file = tmp_path / "trio.g6"
    file.write_text("\n".join(TRIO) + "\n")
    printed = program("below", "10", "--matrix", "A", str(file)).stdout
    mine = "".join(f"{i}, {j} : {st.format_distance(d)}\n"
                   for i, j, d in st.pairs_below(TRIO, "10", matrix="A", numbers="programs"))
    assert mine == printed
    positions = st.pairs_below(TRIO, "10", matrix="A")
    assert [(i + 1, j + 1) for i, j, _ in positions] == [(i, j) for i, j, _ in
                                                         st.pairs_below(TRIO, "10", matrix="A", numbers="programs")]
    assert st.cospectral_classes(TRIO, matrix="A") == [(0, 2)]
    assert st.cospectral_classes(TRIO, matrix="A", numbers="programs") == [(1, 3)]
    assert [i for i, _, _ in st.neighbours(TRIO, matrix="A", numbers="programs")] == [1, 2, 3]
    assert st.nearest_pairs(TRIO, 1, matrix="A", numbers="programs")[0][:2] == (1, 3)
    with pytest.raises(ValueError, match='numbers must be "positions" .* or "programs"'):
        st.cospectral_classes(TRIO, numbers="1-based")


@pytest.mark.parametrize("value, text", [
    ("1.9999999999999999998", "2"),  # a long double just below 2 reads as the programs print it
    (np.longdouble(2) - np.finfo(np.longdouble).eps, "2"),
    ("0.12345678901234", "0.123456789012"),  # 12 significant digits
    (1e-20, "1e-20"),
    (123456789012345, "1.23456789012e+14"),
    (0, "0"),
    ("-0.5", "-0.5"),
])
def test_format_distance_is_the_programs_text(value, text):
    assert st.format_distance(value) == text


def test_format_distance_refuses_what_is_no_number():
    with pytest.raises(ValueError, match="d must be a number"):
        st.format_distance("two")
    with pytest.raises(TypeError):
        st.format_distance([1, 2])
