"""The programs' binary files as numpy structured arrays, memory-mapped.

Layouts (little-endian; an x87 extended value in a 16-byte slot is a
numpy.longdouble on x86-64 Linux):

    spectra          "array.dat" of the distance tools, 528 bytes:
                     graph_number int32 @0, eigenvalue_count int32 @4,
                     eigenvalues 32 x longdouble @16 (zeros past the count)
    energy_spectra   "array.dat" of laplacian_energy, 544 bytes: as spectra,
                     and two_times_edges longdouble @528
    distances        "distances.dat", "sort1.dat", "sort2.dat" of the
                     distance tools, 32 bytes: first_graph int32 @0,
                     second_graph int32 @4, distance longdouble @16
    energies         "energy.dat", "sort1.dat", "sort2.dat" of
                     laplacian_energy, 32 bytes: graph_number int32 @0,
                     energy longdouble @16

The programs write zeros in every byte no field uses (bytes 8-15 of a
spectrum or distance record, 4-15 of an energy record, the last six bytes
of every 16-byte slot, the slots past the eigenvalue count), graph numbers
from 0 to 2147483647 and distances and energies that are sums of absolute
values (never negative).  A file is checked against its kind before it is
mapped, so that another file under the name is refused rather than read as
numbers that mean nothing.
"""
import math
import os

import numpy as np

_SLOT = np.dtype(np.longdouble)
if _SLOT.itemsize != 16:
    raise ImportError("numpy.longdouble is not the 16-byte slot of the records")

_DTYPES = {
    "spectra": np.dtype({
        "names": ["graph_number", "eigenvalue_count", "eigenvalues"],
        "formats": ["<i4", "<i4", (_SLOT, (32,))],
        "offsets": [0, 4, 16],
        "itemsize": 528,
    }),
    "energy_spectra": np.dtype({
        "names": ["graph_number", "eigenvalue_count", "eigenvalues", "two_times_edges"],
        "formats": ["<i4", "<i4", (_SLOT, (32,)), _SLOT],
        "offsets": [0, 4, 16, 528],
        "itemsize": 544,
    }),
    "distances": np.dtype({
        "names": ["first_graph", "second_graph", "distance"],
        "formats": ["<i4", "<i4", _SLOT],
        "offsets": [0, 4, 16],
        "itemsize": 32,
    }),
    "energies": np.dtype({
        "names": ["graph_number", "energy"],
        "formats": ["<i4", _SLOT],
        "offsets": [0, 16],
        "itemsize": 32,
    }),
}


def record_dtype(kind):
    """The numpy dtype of one record of a kind (see the module's text).

    >>> st.record_dtype("distances").names
    ('first_graph', 'second_graph', 'distance')
    """
    try:
        return _DTYPES[kind]
    except KeyError:
        raise ValueError(f"kind must be one of {sorted(_DTYPES)}, not {kind!r}") from None


def _fitting_kind(path, kinds, role, both_fit):
    """Of two kinds a file's name allows, the one its records fit
    (record_problem); both_fit() decides when both do.  Neither is a
    ValueError with what is wrong with each."""
    problems = {kind: record_problem(path, kind, role) for kind in kinds}
    fitting = [kind for kind in kinds if problems[kind] is None]
    if len(fitting) == 1:
        return fitting[0]
    if not fitting:
        raise ValueError(f"{path}: neither {kinds[0]} nor {kinds[1]} records: "
                         + "; ".join(f"as {kind}, {problems[kind]}" for kind in kinds))
    return both_fit()


def _array_kind(path, size):
    """spectra or energy_spectra, from the size and, when both divide it,
    from the records; when both fit, from the second record's eigenvalue
    count: at byte 532 a spectra file holds a count from 1 to 32, an energy
    file the middle of 2m's x87 mantissa, whose top bit is set (or all
    zeros for 2m = 0)."""
    fits_spectra = size % 528 == 0
    fits_energy = size % 544 == 0
    if fits_spectra and not fits_energy:
        return "spectra"
    if fits_energy and not fits_spectra:
        return "energy_spectra"
    if not fits_spectra:
        raise ValueError(f"{path}: {size} bytes are neither 528-byte nor 544-byte records")
    if size == 0:
        return "spectra"

    def by_count():
        with open(path, "rb") as f:
            f.seek(532)
            count = int.from_bytes(f.read(4), "little", signed=True)
        return "spectra" if 1 <= count <= 32 else "energy_spectra"

    return _fitting_kind(path, ("spectra", "energy_spectra"), None, by_count)


def _newer_first_file(path):
    """distances or energies: the tool whose first file (distances.dat or
    energy.dat) in the same directory as a sorted run is newer; None when
    neither is there."""
    directory = os.path.dirname(os.path.abspath(path))
    times = {}
    for name, kind in (("distances.dat", "distances"), ("energy.dat", "energies")):
        try:
            times[kind] = os.stat(os.path.join(directory, name)).st_mtime_ns
        except OSError:
            pass
    return max(times, key=times.get) if times else None


def _sorted_run_kind(path, size):
    """distances or energies for a sorted run: the kind its records fit,
    and when both fit, the tool whose first file in the same directory is
    newer (a ValueError when neither file is there to tell)."""
    newer = _newer_first_file(path)
    if size == 0:
        return newer or "distances"

    def by_first_file():
        if newer is None:
            raise ValueError(f"{path}: distance and energy records alike, and neither distances.dat nor "
                             f"energy.dat lies beside it to tell; give kind=\"distances\" or kind=\"energies\"")
        return newer

    return _fitting_kind(path, ("distances", "energies"), "sorted", by_first_file)


def _infer_kind(path, size):
    name = os.path.basename(path)
    if name == "array.dat":
        return _array_kind(path, size)
    if name == "distances.dat":
        return "distances"
    if name == "energy.dat":
        return "energies"
    if name in ("sort1.dat", "sort2.dat"):
        return _sorted_run_kind(path, size)
    raise ValueError(f"{path}: the kind of records cannot be told from the name; "
                     f"give kind= one of {sorted(_DTYPES)}")


# ---- checks of a file's records against its kind ----

# At most this many records of a file are checked (all of a smaller file,
# else as many spread evenly from the first to the last), so that opening a
# file of billions of records stays a matter of milliseconds.
_CHECKED_RECORDS = 1 << 16


def _checked_indices(count):
    if count <= _CHECKED_RECORDS:
        return np.arange(count, dtype=np.int64)
    return np.unique(np.linspace(0, count - 1, _CHECKED_RECORDS).astype(np.int64))


def _int32(rows, offset):
    return np.ascontiguousarray(rows[:, offset:offset + 4]).view("<i4")[:, 0]


def _first(mask):
    """The first position where mask holds, or None."""
    where = np.flatnonzero(mask)
    return int(where[0]) if where.size else None


def _first_problem(indices, checks):
    """What is wrong with the first record that fails a check (bad-record
    mask, text), by the first check it fails; None when all pass."""
    found = [(k, n) for n, (bad, _) in enumerate(checks) if (k := _first(bad)) is not None]
    if not found:
        return None
    k, n = min(found)
    text = checks[n][1]
    return f"record {indices[k]} {text(k) if callable(text) else text}"


def _bad_slots(slots):
    """Per x87 value in a 16-byte slot (slots of shape (..., 16)): the six
    padding bytes are not zero, or the value has a non-zero exponent
    without its explicit integer bit (bit 63), which no value the x87 unit
    stores lacks."""
    exponent = (slots[..., 9].astype(np.uint16) & 0x7F) << 8 | slots[..., 8]
    return slots[..., 10:].any(axis=-1) | ((exponent != 0) & (slots[..., 7] & 0x80 == 0))


def _spectrum_problem(rows, indices):
    """Spectrum or energy spectrum records (rows of bytes)."""
    numbers, counts = _int32(rows, 0), _int32(rows, 4)
    in_range = (counts >= 1) & (counts <= 32)
    slots = rows[:, 16:528].reshape(len(rows), 32, 16)
    held = np.arange(32)[None, :] < np.where(in_range, counts, 0)[:, None]
    values = np.ascontiguousarray(slots).view(np.longdouble)[..., 0]
    checks = [
        (numbers < 0, lambda k: f"has graph number {numbers[k]}, below 0"),
        (~in_range, lambda k: f"has eigenvalue count {counts[k]}, not from 1 to 32"),
        (rows[:, 8:16].any(axis=1), "has bytes 8-15 not zero"),
        ((slots.any(axis=2) & ~held).any(axis=1), "has slots past its eigenvalue count that are not zero"),
        ((_bad_slots(slots) & held).any(axis=1), "holds an eigenvalue that is no x87 value in a zero-padded slot"),
        (((values[:, 1:] < values[:, :-1]) & held[:, 1:]).any(axis=1), "holds eigenvalues that are not ascending"),
    ]
    if rows.shape[1] == 544:
        checks.append((_bad_slots(rows[:, 528:544]), "holds a two_times_edges that is no x87 value in a zero-padded slot"))
    return _first_problem(indices, checks)


def _pair_count_graphs(count):
    """N for count = N (N - 1) / 2 pairs, or None."""
    n = (1 + math.isqrt(1 + 8 * count)) // 2
    return n if n * (n - 1) // 2 == count else None


def _pair_order_problem(records, rows, indices, n):
    """distances.dat holds the pairs (0, 1), (0, 2), ..., (N-2, N-1) of the
    N graphs in catalogue order: the first N - 1 records name every graph
    (graph 0 first, then graphs 1 to N-1 second), and record t, the pair
    (k, m) with t = k (2N - k - 1) / 2 + m - k - 1, holds g_k and g_m."""
    if n < 3:
        return None
    head = np.asarray(records[:n - 1])
    g = np.concatenate([head["first_graph"][:1], head["second_graph"]]).astype(np.int64)
    t = indices
    b = 2 * n - 1
    k = np.floor((b - np.sqrt(np.maximum(b * b - 8.0 * t, 0))) / 2).astype(np.int64)

    def start(row):
        return row * (2 * n - row - 1) // 2

    k = np.where(start(k) > t, k - 1, k)
    k = np.where(start(k + 1) <= t, k + 1, k)
    m = t - start(k) + k + 1
    first, second = _int32(rows, 0), _int32(rows, 4)
    bad = _first((first != g[k]) | (second != g[m]))
    if bad is None:
        return None
    return (f"record {t[bad]} holds graphs ({first[bad]}, {second[bad]}) where the pair order of "
            f"{n} graphs puts ({g[k[bad]]}, {g[m[bad]]})")


def _result_problem(rows, indices, kind):
    """Distance or energy records: graph numbers, the zeros, the key."""
    first, second = _int32(rows, 0), _int32(rows, 4)
    key = "distance" if kind == "distances" else "energy"
    if kind == "distances":
        checks = [(first < 0, lambda k: f"has first graph {first[k]}, below 0"),
                  (second < 0, lambda k: f"has second graph {second[k]}, below 0"),
                  (rows[:, 8:16].any(axis=1), "has bytes 8-15 not zero")]
    else:
        checks = [(first < 0, lambda k: f"has graph number {first[k]}, below 0"),
                  (rows[:, 4:16].any(axis=1), "has bytes 4-15 not zero")]
    checks += [(_bad_slots(rows[:, 16:32]), f"holds a {key} that is no x87 value in a zero-padded slot"),
               (rows[:, 25] & 0x80 != 0, f"holds a negative {key}")]
    return _first_problem(indices, checks)


def record_problem(path, kind, role=None):
    """What is wrong with the file as records of a kind, or None.  role
    "pairs" (distances.dat: every pair in catalogue order) or "sorted" (a
    sorted run: every pair or graph, ascending) adds the checks of that
    file.  Reads at most _CHECKED_RECORDS records."""
    dtype = record_dtype(kind)
    size = os.stat(path).st_size
    if size % dtype.itemsize != 0:
        return f"{size} bytes are not a whole number of {dtype.itemsize}-byte {kind} records"
    count = size // dtype.itemsize
    if count == 0:
        return None
    bytes_view = np.memmap(path, dtype=np.uint8, mode="r").reshape(count, dtype.itemsize)
    indices = _checked_indices(count)
    rows = np.asarray(bytes_view[indices])
    if kind in ("spectra", "energy_spectra"):
        return _spectrum_problem(rows, indices)
    problem = _result_problem(rows, indices, kind)
    if problem is None and role is not None and kind == "distances":
        # Every pair of N graphs, in catalogue order or sorted.
        n = _pair_count_graphs(count)
        if n is None:
            problem = f"{count} records are no pair count N (N - 1) / 2"
        elif role == "pairs":
            problem = _pair_order_problem(np.memmap(path, dtype=dtype, mode="r"), rows, indices, n)
    if problem is None and role == "sorted":
        keys = np.ascontiguousarray(rows[:, 16:32]).view(np.longdouble)[:, 0]
        bad = _first(keys[1:] < keys[:-1])
        if bad is not None:
            problem = f"record {indices[bad + 1]} is below an earlier one: the run is not sorted"
    return problem


def _role(path):
    name = os.path.basename(path)
    if name == "distances.dat":
        return "pairs"
    if name in ("sort1.dat", "sort2.dat"):
        return "sorted"
    return None


def open_records(path, kind=None):
    """The records of one of the programs' files as a read-only numpy
    structured array over a memory map of the file (no copy).  kind is told
    from the file name ("array.dat", "distances.dat", "energy.dat",
    "sort1.dat", "sort2.dat") unless given: "spectra", "energy_spectra",
    "distances" or "energies".  The file is checked against the kind (see
    the module's text): a ValueError names the file and what is wrong.
    Record k of "array.dat" is the k-th graph of the catalogue; its
    graph_number is the number the catalogue's header gives it.

    >>> pairs = st.open_records("run/sort2.dat")      # doctest: +SKIP
    >>> pairs[:10]["distance"]                         # doctest: +SKIP
    """
    path = os.fspath(path)
    size = os.stat(path).st_size
    if kind is None:
        kind = _infer_kind(path, size)
    dtype = record_dtype(kind)
    problem = record_problem(path, kind, _role(path))
    if problem:
        raise ValueError(f"{path}: not {kind} records: {problem}")
    if size == 0:
        # mmap cannot map an empty file.
        return np.empty(0, dtype=dtype)
    return np.memmap(path, dtype=dtype, mode="r")
