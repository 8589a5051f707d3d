"""spectral_toolkit: the spectral toolkit's exact spectra from Python.

The numbers are the programs' numbers, to the last bit: the same x87
Jacobi method in long double, the same graph matrices, the same sums.

Graphs in: a networkx graph (undirected, no loops; its nodes in
``G.nodes`` order), a square numpy array (a 0/1 adjacency matrix, or with
``given=True`` any symmetric matrix taken as a catalogue holds it), a graph6
line as str or bytes, or an iterable of these.  The search commands also
take a graph6 file as a ``pathlib.Path``.

    spectrum(g, matrix="Q")      numpy.longdouble array, ascending, as in "array.dat"
    distance(g, h, matrix="Q")   numpy.longdouble, the distance tools' sum
    laplacian_energy(g)          numpy.longdouble, as laplacian_energy computes it
    cospectral_classes(graphs, matrix="Q")
    pairs_below(graphs, D, matrix="Q")
    nearest_pairs(graphs, k, matrix="Q")
    pairs_above(graphs, D, matrix="Q")
    farthest_pairs(graphs, k, matrix="Q")
    pairs_between(graphs, a, b, matrix="Q")
    neighbours(graphs, matrix="Q")
    histogram(graphs, width, matrix="Q")
    energies(graphs, kind="L")   numpy.longdouble array, spectral_search energy
    characteristic_polynomial(g, matrix="Q")   det(xI - M), exact
    mates(g, matrix="Q")         g's cospectral mates, canonical graph6
    closest(g, k, among=None, min=None)  g's k nearest graphs, (h, d) pairs
    format_distance(d)           the text the programs print for d
    draw(graphs, path)           a picture of graphs (networkx, matplotlib)
    open_records(path, kind=None)  the programs' binary files, memory-mapped
    MATRICES                     every matrix letter, and what takes it

Numbering: the search commands name graphs by their 0-based position in
the input (graphs[i] is graph i), so that an answer indexes the list it
came from; numbers="programs" gives the 1-based numbers spectral_search
prints instead (graph k is the k-th line of its input).  An isomorphic
copy of an earlier graph in the input is left out of their answers, with a
UserWarning naming both (spectral_search does the same); keep_copies=True
reads copies as graphs of their own (--keep-copies).

    >>> import spectral_toolkit as st
    >>> st.cospectral_classes(["Ds_", "DhC", "Dl?"], matrix="A")   # K_{1,4}, P_5, C_4 + K_1
    [(0, 2)]
    >>> st.format_distance(st.distance("Dhc", "D~{", matrix="A"))
    '6.472135955'
"""
import builtins
import numbers
import os
import warnings

import numpy as np

from . import _core
from .drawing import draw  # noqa: F401
from .records import open_records, record_dtype  # noqa: F401

# numpy.longdouble must be the x87 80-bit value in a 16-byte slot, the
# type of every value in the records.
if np.dtype(np.longdouble).itemsize != 16 or np.finfo(np.longdouble).nmant != 63 or _core.long_double_digits != 64:
    raise ImportError("spectral_toolkit needs numpy.longdouble to be the x87 extended type in 16 bytes")

__version__ = _core.version  # the programs' --version, the project's one version

__all__ = [
    "spectrum", "distance", "laplacian_energy", "read_graph6",
    "cospectral_classes", "pairs_below", "nearest_pairs", "pairs_above", "farthest_pairs",
    "pairs_between", "neighbours", "histogram", "energies",
    "characteristic_polynomial", "mates", "closest", "format_distance", "draw",
    "open_records", "record_dtype", "MATRICES", "MAX_RECORD_ORDER", "MAX_GRAPH6_ORDER",
]


def __dir__():
    """Only the documented names (and the module's own dunders): not the
    modules the package uses (numpy, os, ...) nor its helpers."""
    return sorted(__all__ + ["__version__", "__doc__", "__name__", "__file__", "__path__", "__package__"])

MAX_RECORD_ORDER = _core.max_record_order  # the most vertices a record holds
MAX_GRAPH6_ORDER = _core.max_graph6_order  # the most vertices the search takes
DEFAULT_THREADS = 2


# ---- graphs in ----

def _is_networkx(g):
    return hasattr(g, "nodes") and hasattr(g, "edges") and hasattr(g, "number_of_nodes")


def _is_single(g):
    """True for one graph, False for an iterable of graphs."""
    if isinstance(g, (str, bytes, bytearray)) or _is_networkx(g):
        return True
    if isinstance(g, np.ndarray):
        return g.ndim == 2
    return False


def _from_networkx(g):
    if g.is_directed():
        raise ValueError("a directed graph was given; the spectra are of undirected graphs")
    if g.is_multigraph():
        raise ValueError("a multigraph was given; the spectra are of simple graphs")
    nodes = list(g.nodes)
    place = {v: k for k, v in enumerate(nodes)}
    a = np.zeros((len(nodes), len(nodes)), dtype=np.uint8)
    for u, v in g.edges():
        if u == v:
            raise ValueError(f"the graph has a loop at node {u!r}")
        a[place[u], place[v]] = a[place[v], place[u]] = 1
    return a


def _from_graph6(text):
    if isinstance(text, str):
        try:
            text = text.encode("ascii")
        except UnicodeEncodeError:
            raise ValueError("graph6 text is printable ASCII") from None
    text = bytes(text).rstrip(b"\r\n")
    if b"\n" in text:
        raise ValueError("one graph6 line was expected; pass a list of lines or a pathlib.Path of a graph6 file")
    return _core.decode_graph6(text)


def _adjacency_of_array(a):
    a = np.asarray(a)
    if a.ndim != 2 or a.shape[0] != a.shape[1]:
        raise ValueError(f"a square matrix was expected, not an array of shape {a.shape}")
    if a.dtype == object or not (np.issubdtype(a.dtype, np.number) or a.dtype == np.bool_):
        raise TypeError(f"a numeric matrix was expected, not dtype {a.dtype}")
    if not np.all((a == 0) | (a == 1)):
        raise ValueError("an adjacency matrix holds only 0 and 1 (use given=True for any other matrix)")
    if not np.array_equal(a, a.T):
        raise ValueError("the adjacency matrix is not symmetric")
    if np.any(np.diagonal(a) != 0):
        raise ValueError("the adjacency matrix has a loop (a 1 on its diagonal)")
    return a.astype(np.uint8)


def _adjacency(g):
    """One graph as its 0/1 adjacency matrix (numpy uint8)."""
    if isinstance(g, (str, bytes, bytearray)):
        a = _from_graph6(g)
    elif _is_networkx(g):
        a = _from_networkx(g)
    elif isinstance(g, np.ndarray):
        a = _adjacency_of_array(g)
    else:
        raise TypeError(f"a graph was expected (networkx graph, square numpy array or graph6 text), "
                        f"not {type(g).__name__}")
    if a.shape[0] == 0:
        raise ValueError("a graph with no vertex has no spectrum")
    return a


def _given(g, symmetric=True):
    """A matrix taken as is, as a catalogue holds it (numpy longdouble);
    symmetric=False takes one that is not, as the energy tool does."""
    if not isinstance(g, np.ndarray):
        raise TypeError(f"given=True takes a square numpy array, not {type(g).__name__}")
    if g.ndim != 2 or g.shape[0] != g.shape[1] or g.shape[0] == 0:
        raise ValueError(f"a non-empty square matrix was expected, not an array of shape {g.shape}")
    if g.dtype == object or not (np.issubdtype(g.dtype, np.number) or g.dtype == np.bool_):
        raise TypeError(f"a numeric matrix was expected, not dtype {g.dtype}")
    if np.iscomplexobj(g):
        raise TypeError("a real matrix was expected")
    m = np.ascontiguousarray(g, dtype=np.longdouble)
    if not np.all(np.isfinite(m)):
        raise ValueError("the matrix holds a value that is not finite")
    if symmetric and not np.array_equal(m, m.T):
        raise ValueError("the matrix is not symmetric")
    return m


def _graphs(g, what):
    """(single, list of items) for one graph or an iterable of graphs."""
    if _is_single(g):
        return True, [g]
    try:
        items = list(g)
    except TypeError:
        raise TypeError(f"{what} takes a graph or an iterable of graphs, not {type(g).__name__}") from None
    for item in items:
        if not _is_single(item):
            raise TypeError(f"an iterable of graphs was expected; it holds a {type(item).__name__}")
    return False, items


def _check_record_order(n):
    if n > MAX_RECORD_ORDER:
        raise ValueError(f"order {n} is above {MAX_RECORD_ORDER}, the most the programs' records hold")


def _shown(value):
    """A short repr of an argument for a message."""
    try:
        text = repr(value)
    except ValueError:  # an int too long to print
        text = f"an int of {value.bit_length()} bits"
    return text if len(text) <= 60 else text[:57] + "..."


def _integer(value, what):
    """An int from a Python or numpy integer (not a bool); anything else is
    a TypeError in the module's words."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{what} must be an integer, not {type(value).__name__} {_shown(value)}")
    return int(value)


def _threads(threads):
    threads = _integer(threads, "threads")
    if not 1 <= threads <= 1024:
        raise ValueError(f"threads must be an integer from 1 to 1024, not {_shown(threads)}")
    return threads


# Every matrix letter the programs take, and what takes it, from the C++
# side (one list): "classes" cospectral_classes, "spectrum" spectrum,
# distance and the distance searches, "polynomial" characteristic_polynomial,
# "energy" energies, "mates" mates, "given" a matrix given as is.
MATRICES = {letter: uses for letter, uses in _core.matrix_letters}


def _letters(use):
    return tuple(letter for letter, uses in MATRICES.items() if use in uses)


def _choices(letters):
    """'"A", "L" or "Q"': the letters as a message lists them."""
    quoted = [f'"{m}"' for m in letters]
    return quoted[0] if len(quoted) == 1 else ", ".join(quoted[:-1]) + " or " + quoted[-1]


def _check_letter(value, use, what="matrix"):
    if not isinstance(value, str) or value not in _letters(use):
        raise ValueError(f"{what} must be {_choices(_letters(use))}, not {value!r}")
    return value


# The search's matrices beyond the distance tools' A, L and Q: their spectra
# are computed from the graph as the search computes them.
_SEARCH_MATRICES = _letters("spectrum")
_SEARCH_ONLY_MATRICES = tuple(m for m in _SEARCH_MATRICES if m not in _letters("given"))


def _offset(numbers):
    """What to take off the engines' 1-based numbers: 1 for the module's
    0-based positions, 0 for the programs' own numbers."""
    if numbers == "positions":
        return 1
    if numbers == "programs":
        return 0
    raise ValueError(f'numbers must be "positions" (0-based) or "programs" (1-based, as printed), not {numbers!r}')


def _matrix_name(matrix, given):
    if matrix == "given":
        return "A", True
    if matrix not in _SEARCH_MATRICES:
        raise ValueError(f'matrix must be {_choices(_SEARCH_MATRICES + ("given",))}, not {matrix!r}')
    if given and matrix in _SEARCH_ONLY_MATRICES:
        raise ValueError(f'a given matrix is read as {_choices(_letters("given"))}, not {matrix!r}')
    return matrix, given


def _spectra_of(items, kind, given, threads):
    if kind in _SEARCH_ONLY_MATRICES:
        arrays = [np.ascontiguousarray(_adjacency(item), dtype=np.uint8) for item in items]
        for a in arrays:
            if a.shape[0] > MAX_GRAPH6_ORDER:
                raise ValueError(f"order {a.shape[0]} is above {MAX_GRAPH6_ORDER}, the most the search takes")
        return _core.graph_spectra(arrays, kind, threads)
    return _core.spectra([_read_matrix(item, given) for item in items], kind, threads)


def _read_matrix(g, given):
    """The matrix a catalogue would hold for g, as long double."""
    m = _given(g) if given else np.ascontiguousarray(_adjacency(g), dtype=np.longdouble)
    _check_record_order(m.shape[0])
    return m


# ---- the programs' computations ----

def spectrum(g, matrix="Q", given=False, threads=DEFAULT_THREADS):
    """The spectrum the distance tools store in "array.dat": the eigenvalues
    of the adjacency matrix A, of L = D - A or of Q = D + A (matrix="A", "L",
    "Q"), rounded to 12 decimals, ascending, as numpy.longdouble.  The
    search's other matrices as spectral_search computes them: "S" (Seidel
    J - I - 2A), "N" (normalized Laplacian), "D" (distance), "DL" and "DQ"
    (distance Laplacian and signless Laplacian; connected graphs only).

    With given=True (or matrix="given") the array is taken as the matrix a
    catalogue holds, any symmetric real matrix, and matrix="L"/"Q" build
    Matrix_L/Matrix_Q of it as the tools do.  For an iterable, a list of
    arrays, in its order (list[i] is the spectrum of the i-th graph).

    >>> st.spectrum("Ds_", matrix="A")                 # the star K_{1,4}; -0 as the rounding leaves it
    array([-2.,  0.,  0., -0.,  2.], dtype=float128)
    >>> [st.format_distance(x) for x in st.spectrum("DhC", matrix="A")]   # the path P_5
    ['-1.73205080757', '-1', '-0', '1', '1.73205080757']
    """
    kind, given = _matrix_name(matrix, given)
    single, items = _graphs(g, "spectrum")
    found = _spectra_of(items, kind, given, _threads(threads))
    return found[0] if single else found


def distance(g, h, matrix="Q", given=False):
    """The distance tools' distance of two graphs: the sum over p ascending
    of |x_p - y_p| in long double, a missing eigenvalue counting as 0
    (graphs of different orders: the shorter spectrum padded with zeros).

    >>> st.distance("Ds_", "Dl?", matrix="A")         # K_{1,4} and C_4 + K_1: cospectral
    0.0
    >>> st.format_distance(st.distance("Ds_", "DhC", matrix="A"))
    '2.53589838486'
    """
    kind, given = _matrix_name(matrix, given)
    if not (_is_single(g) and _is_single(h)):
        raise TypeError("distance takes two graphs")
    x, y = _spectra_of([g, h], kind, given, 1)
    return _core.spectral_distance(x, y)[0]


def _laplacian(a):
    """The Laplacian matrix as graph6_to_catalogue -L writes it and the
    energy tool reads it: degrees, -1 for an edge, 0 elsewhere."""
    m = np.where(a != 0, np.longdouble(-1), np.longdouble(0))
    np.fill_diagonal(m, a.sum(axis=1).astype(np.longdouble))
    return np.ascontiguousarray(m)


def laplacian_energy(g, given=False, threads=DEFAULT_THREADS):
    """The Laplacian energy as laplacian_energy computes it: with d = 2m / n
    (2m the trace of the Laplacian), the sum of |mu - d| over the Laplacian
    eigenvalues mu.  With given=True the array is the Laplacian matrix
    itself, as "graphs_L.txt" holds it, and used as the tool uses it (its
    upper triangle, its trace); a matrix that is not the Laplacian of a
    simple graph gets the tool's warning, a UserWarning.  For an iterable,
    an array in its order.

    >>> st.format_distance(st.laplacian_energy("Ds_"))   # the star K_{1,4}
    '6.8'
    """
    single, items = _graphs(g, "laplacian_energy")
    laplacians = []
    for item in items:
        m = _given(item, symmetric=False) if given else _laplacian(_adjacency(item))
        _check_record_order(m.shape[0])
        laplacians.append(m)
    found, problems = _core.laplacian_energies(laplacians, _threads(threads))
    for k, problem in enumerate(problems):
        if problem:
            warnings.warn(problem if single else f"matrix {k}: {problem}", UserWarning, stacklevel=2)
    return found[0] if single else found


def read_graph6(path):
    """The graphs of a graph6 file, one 0/1 adjacency array a line (blank
    lines and the ">>graph6<<" header are no graphs), in file order: the
    i-th array is the graph at position i of the search commands.

    >>> arrays = list(st.read_graph6("graphs.g6"))     # doctest: +SKIP
    """
    with open(path, "rb") as lines:
        for line in lines:
            line = line.rstrip(b"\r\n")
            if line.startswith(b">>graph6<<"):
                line = line[len(b">>graph6<<"):]
            if line:
                yield _from_graph6(line)


# ---- the commands of spectral_search ----

def _search_source(graphs):
    """A graph6 file name (for a path) or a list of 0/1 adjacency arrays."""
    if isinstance(graphs, os.PathLike):
        path = os.fspath(graphs)
        with open(path, "rb"):  # FileNotFoundError, PermissionError, as open() says them
            pass
        return path, None
    single, items = _graphs(graphs, "the search")
    if single:
        raise TypeError("the search takes an iterable of graphs or a pathlib.Path of a graph6 file, not one graph")
    arrays = [_adjacency(item) for item in items]
    for a in arrays:
        if a.shape[0] > MAX_GRAPH6_ORDER:
            raise ValueError(f"order {a.shape[0]} is above {MAX_GRAPH6_ORDER}, the most the search takes")
    return None, arrays


def _run_search(name, graphs, matrix, *arguments, threads, use=None, keep_copies=False):
    _check_letter(matrix, use or ("classes" if name == "cospectral_classes" else "spectrum"),
                  "kind" if use == "energy" else "matrix")
    file_name, arrays = _search_source(graphs)
    if not isinstance(keep_copies, (bool, np.bool_)):
        raise TypeError(f"keep_copies must be True or False, not {type(keep_copies).__name__}")
    return getattr(_core, name)(file_name if arrays is None else arrays, matrix, *arguments, _threads(threads),
                                bool(keep_copies))


def _pairs(found, offset):
    first, second, d = found
    return [(i - offset, j - offset, d[k]) for k, (i, j) in enumerate(zip(first.tolist(), second.tolist()))]


def _int_as_long_double(value):
    """The long double nearest a Python int (ties to even), inf past the
    extended range: numpy would go through decimal text, which Python
    refuses for ints of more than 4300 digits."""
    magnitude = abs(value)
    shift = magnitude.bit_length() - 64
    if shift > 0:
        top, rest = magnitude >> shift, magnitude & ((1 << shift) - 1)
        half = 1 << (shift - 1)
        top += rest > half or (rest == half and top & 1)
        with np.errstate(over="ignore"):
            magnitude = np.ldexp(np.longdouble(top), min(shift, 20000))
    else:
        magnitude = np.longdouble(magnitude)
    return -magnitude if value < 0 else magnitude


def _long_double(value, what):
    """A real number (not a bool) or a str of one as a long double; a str
    is read at full precision, as the programs read a number typed at
    their menus.  Anything else (a list, an array, a complex number) is a
    TypeError, text that is no number a ValueError."""
    if isinstance(value, str):
        try:
            v = np.longdouble(value)
        except ValueError:
            raise ValueError(f"{what} must be a number, not {_shown(value)}") from None
    elif isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Real, np.integer, np.floating)):
        raise TypeError(f"{what} must be a real number or a str of one, not {type(value).__name__} {_shown(value)}")
    elif isinstance(value, int):
        v = _int_as_long_double(value)
    else:
        try:
            v = np.longdouble(value)
        except TypeError:  # a Real numpy does not know, as fractions.Fraction
            v = np.longdouble(float(value))
    if not np.isfinite(v):
        raise ValueError(f"{what} must be finite, not {_shown(value)}")
    return np.array([v], dtype=np.longdouble)


def cospectral_classes(graphs, matrix="Q", threads=DEFAULT_THREADS, numbers="positions", keep_copies=False):
    """The classes of two or more graphs with equal characteristic
    polynomials (exact integers, no floating point), as tuples of graphs,
    each in input order, the classes ordered by their first graph.  matrix
    "A", "L", "Q", "S" (Seidel), "N" (normalized Laplacian, rational
    coefficients), "D", "DL", "DQ" (distance matrices; every graph must be
    connected) or "AC" (the generalized spectrum: A and the complement's A).

    A graph is its 0-based position in graphs; numbers="programs" gives
    the 1-based numbers that spectral_search cospectral --list prints.

    >>> st.cospectral_classes(["Ds_", "DhC", "Dl?"], matrix="A")   # K_{1,4}, P_5, C_4 + K_1
    [(0, 2)]
    >>> st.cospectral_classes(["Ds_", "DhC", "Dl?"], matrix="A", numbers="programs")
    [(1, 3)]
    """
    offset = _offset(numbers)
    found = _run_search("cospectral_classes", graphs, matrix, threads=threads, keep_copies=keep_copies)
    return [tuple(g - offset for g in members) for members in found]


def _floor(min):
    """min= as the module passes it: an empty array for none."""
    return np.array([], dtype=np.longdouble) if min is None else _long_double(min, "min")


def pairs_below(graphs, bound, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """Every pair (i, j, d), i before j, with d < bound - 1e-11 (the distance
    tools' "less than" query), nearest first; with min, only those with
    d > min + 1e-11 as well (min=0: no cospectral pair).  Give bound and min
    as a str ("1e-9") to have them read as the programs read them.  i and
    j are 0-based positions in graphs (numbers="programs": the 1-based
    numbers spectral_search below prints); d is a numpy.longdouble.

    >>> [(i, j, st.format_distance(d)) for i, j, d in st.pairs_below(["Ds_", "DhC", "Dl?"], "3", matrix="A")]
    [(0, 2, '0'), (0, 1, '2.53589838486'), (1, 2, '2.53589838486')]
    """
    return _pairs(_run_search("pairs_below", graphs, matrix, _long_double(bound, "the bound"), _floor(min),
                              threads=threads, keep_copies=keep_copies), _offset(numbers))


def nearest_pairs(graphs, k, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """The k nearest pairs (i, j, d), nearest first; with min, the k nearest
    at d > min + 1e-11.  i and j are 0-based positions in graphs
    (numbers="programs": the 1-based numbers spectral_search nearest
    prints).  Among pairs at equal distance the order is the search's.

    >>> [(i, j) for i, j, d in st.nearest_pairs(["Ds_", "DhC", "Dl?"], 1, matrix="A")]
    [(0, 2)]
    """
    offset = _offset(numbers)
    k = _integer(k, "k")
    if k < 0:
        raise ValueError(f"k must be a non-negative integer, not {_shown(k)}")
    # More than every pair is every pair: k is clamped to what the search takes.
    return _pairs(_run_search("nearest_pairs", graphs, matrix, builtins.min(k, 2**64 - 1), _floor(min),
                              threads=threads, keep_copies=keep_copies), offset)


def pairs_above(graphs, bound, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """Every pair (i, j, d), i before j, with d > bound + 1e-11 (the distance
    tools' "larger than" query), nearest first; with min, only those with
    d > min + 1e-11 as well.  Found from the extreme points of the spectra's
    projections, never forming all pairs: cheap for a bound near the
    largest distance, most pairs for a small one.  i and j are 0-based
    positions in graphs (numbers="programs": the 1-based numbers
    spectral_search above prints).

    >>> [(i, j) for i, j, d in st.pairs_above(["Ds_", "DhC", "Dl?"], 1, matrix="A")]
    [(0, 1), (1, 2)]
    """
    offset = _offset(numbers)
    return _pairs(_run_search("pairs_above", graphs, matrix, _long_double(bound, "the bound"), _floor(min),
                              threads=threads, keep_copies=keep_copies), offset)


def farthest_pairs(graphs, k, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """The pairs (i, j, d) at the k largest distances, every pair tied with
    the k-th as well (all pairs, with fewer), nearest first; with min, only
    pairs at d > min + 1e-11.  i and j are 0-based positions in graphs
    (numbers="programs": the 1-based numbers spectral_search farthest
    prints).

    >>> [(i, j) for i, j, d in st.farthest_pairs(["Ds_", "DhC", "Dl?"], 1, matrix="A")]
    [(0, 1), (1, 2)]
    """
    offset = _offset(numbers)
    k = _integer(k, "k")
    if k < 0:
        raise ValueError(f"k must be a non-negative integer, not {_shown(k)}")
    return _pairs(_run_search("farthest_pairs", graphs, matrix, builtins.min(k, 2**64 - 1), _floor(min),
                              threads=threads, keep_copies=keep_copies), offset)


def pairs_between(graphs, a, b, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """Every pair (i, j, d) with a + 1e-11 < d < b - 1e-11 (the distance
    tools' interval query), nearest first; with min, only those with
    d > min + 1e-11 as well.  a greater than b is a ValueError.  i and j
    are 0-based positions in graphs (numbers="programs": the 1-based
    numbers spectral_search between prints).

    >>> [(i, j) for i, j, d in st.pairs_between(["Ds_", "DhC", "Dl?"], 0, 3, matrix="A")]
    [(0, 1), (1, 2)]
    """
    offset = _offset(numbers)
    low = _long_double(a, "a")
    high = _long_double(b, "b")
    if low[0] > high[0]:
        raise ValueError(f"the interval's ends must have a <= b, not {_shown(a)} > {_shown(b)}")
    return _pairs(_run_search("pairs_between", graphs, matrix, low, high, _floor(min), threads=threads,
                              keep_copies=keep_copies), offset)


def neighbours(graphs, matrix="Q", threads=DEFAULT_THREADS, min=None, numbers="positions", keep_copies=False):
    """For every graph (in input order) its nearest graphs:
    (i, (j, ...), d); with min, its nearest at d > min + 1e-11 (min=0: its
    nearest graphs of another spectrum).  i and j are 0-based positions in
    graphs (numbers="programs": the 1-based numbers spectral_search
    neighbours prints).

    >>> [(i, js) for i, js, d in st.neighbours(["Ds_", "DhC", "Dl?"], matrix="A")]
    [(0, (2,)), (1, (0, 2)), (2, (0,))]
    """
    offset = _offset(numbers)
    graphs_found, offsets, mates, d = _run_search("neighbours", graphs, matrix, _floor(min), threads=threads,
                                                  keep_copies=keep_copies)
    graphs_found, offsets, mates = (graphs_found - offset).tolist(), offsets.tolist(), (mates - offset).tolist()
    return [(g, tuple(mates[offsets[k]:offsets[k + 1]]), d[k]) for k, g in enumerate(graphs_found)]


def histogram(graphs, width, matrix="Q", threads=DEFAULT_THREADS, keep_copies=False):
    """The exact distances of all pairs in bins [k width, (k+1) width):
    (edges, counts), edges a longdouble array one longer than counts, up to
    the last non-empty bin (counts[k] counts the pairs in
    [edges[k], edges[k+1])).

    >>> edges, counts = st.histogram(["Ds_", "DhC", "Dl?"], "0.5", matrix="A")
    >>> counts.tolist()                                # one pair at 0, two at 2.53589838486
    [1, 0, 0, 0, 0, 2]
    """
    w = _long_double(width, "the width")
    if not w[0] > 0:
        raise ValueError("the width must be positive")
    edges, counts, _pairs_total = _run_search("histogram", graphs, matrix, w, threads=threads,
                                              keep_copies=keep_copies)
    return edges, counts


def characteristic_polynomial(g, matrix="Q"):
    """det(xI - M) of g's matrix M (every letter but "AC", which is two
    polynomials): its n + 1 exact coefficients from x^n down to x^0, as
    Python ints (what cospectral_classes decides by), for "N" as
    fractions.Fraction.  Coefficient k is that of x^(n - k).

    >>> st.characteristic_polynomial("Ds_", matrix="A")   # x^5 - 4x^3
    [1, 0, -4, 0, 0, 0]
    """
    _check_letter(matrix, "polynomial")
    a = _adjacency(g)
    if a.shape[0] > MAX_GRAPH6_ORDER:
        raise ValueError(f"order {a.shape[0]} is above {MAX_GRAPH6_ORDER}, the most the search takes")
    return _core.characteristic_polynomial(a, matrix)


def _query_and_candidates(g, among):
    """The query graph's adjacency matrix, and where its candidates come
    from: None for nauty-geng, else a graph6 file name or the arrays of
    `among`."""
    a = _adjacency(g)
    if among is None and a.shape[0] > 32:
        raise ValueError(f"order {a.shape[0]} is above 32, the most nauty-geng generates; give the candidates in among")
    if a.shape[0] > MAX_GRAPH6_ORDER:
        raise ValueError(f"order {a.shape[0]} is above {MAX_GRAPH6_ORDER}, the most the search takes")
    if among is None:
        return a, None
    file_name, arrays = _search_source(among)
    return a, file_name if arrays is None else arrays


def mates(g, matrix="Q", among=None):
    """The graphs cospectral with g and not isomorphic to it, as sorted
    canonical graph6 strings (each once): among all graphs on as many
    vertices (nauty-geng, those the spectrum leaves possible) or among the
    graphs `among` (an iterable of graphs or a pathlib.Path of a graph6
    file).  An empty list: g is determined by its spectrum among them.

    >>> st.mates("Ds_", matrix="A")                    # K_{1,4}: C_4 + K_1 (canonical form)
    ['DIK']
    """
    _check_letter(matrix, "mates")
    a, source = _query_and_candidates(g, among)
    found, _compared = _core.mates(a, matrix, source)
    return list(found)


def closest(g, k, among=None, min=None, matrix="Q"):
    """g's k nearest graphs on as many vertices by the distance tools'
    distance, nearest first, every graph as near as the k-th too, never g
    nor a graph isomorphic to it: (h, d) pairs, h the graph6 form of a graph
    from nauty-geng (among None: all graphs on g's order), or a 0-based
    position in `among` (an iterable of graphs or a pathlib.Path of a
    graph6 file; its isomorphic copies left out with a warning).  With
    min, only graphs at d > min + 1e-11 (min=0: those of another
    spectrum).  spectral_search closest K, the same engine.

    >>> [h for h, d in st.closest("Dl?", 1, matrix="A")]
    ['D?{']
    """
    _check_letter(matrix, "mates")
    k = _integer(k, "k")
    if k < 1:
        raise ValueError(f"k must be a positive integer, not {_shown(k)}")
    a, source = _query_and_candidates(g, among)
    names, d = _core.closest(a, matrix, builtins.min(k, 2**64 - 1), source, _floor(min))
    if among is not None:
        names = [h - 1 for h in names]
    return [(h, d[j]) for j, h in enumerate(names)]


def energies(graphs, kind="L", threads=DEFAULT_THREADS, keep_copies=False):
    """Every graph's energy, in input order, as spectral_search energy
    computes it: the sum of |x - tr/n| over the spectrum of the matrix kind
    ("A" or "S": the graph energy sum |x|; "L": the Laplacian energy, bit
    for bit laplacian_energy's; "Q": the signless Laplacian energy; "D": the
    distance energy sum |x|, every graph connected, as for the other
    searches of D).  The
    energy of the graph at position i is element i.

    >>> [st.format_distance(e) for e in st.energies(["Ds_", "DhC"], kind="A")]
    ['4', '5.46410161514']
    """
    return _run_search("energies", graphs, kind, threads=threads, use="energy", keep_copies=keep_copies)


def format_distance(d):
    """d as the programs print a distance or an energy: 12 significant
    digits ("%.12Lg" of the long double), the text of their reports and of
    spectral_search's lines.  A numpy.longdouble keeps every digit on its
    way; a str is read as the programs read a number.

    >>> st.format_distance(st.distance("Ds_", "DhC", matrix="A"))
    '2.53589838486'
    >>> st.format_distance("1.9999999999999999998")     # a long double just below 2
    '2'
    """
    return _core.format_distance(_long_double(d, "d"))
