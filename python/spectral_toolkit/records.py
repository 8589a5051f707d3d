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
"""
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
    """The numpy dtype of one record of a kind (see the module's text)."""
    try:
        return _DTYPES[kind]
    except KeyError:
        raise ValueError(f"kind must be one of {sorted(_DTYPES)}, not {kind!r}") from None


def _array_kind(path, size):
    """spectra or energy_spectra, from the size and, when both divide it,
    from the second record's eigenvalue count: at byte 532 a spectra file
    holds a count from 1 to 32, an energy file the middle of 2m's x87
    mantissa, whose top bit is set (or all zeros for 2m = 0)."""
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
    with open(path, "rb") as f:
        f.seek(532)
        count = int.from_bytes(f.read(4), "little", signed=True)
    return "spectra" if 1 <= count <= 32 else "energy_spectra"


def _sorted_run_kind(path):
    """distances or energies for a sorted run: the tool whose first file
    (distances.dat or energy.dat) in the same directory is newer."""
    directory = os.path.dirname(os.path.abspath(path))
    times = {}
    for name, kind in (("distances.dat", "distances"), ("energy.dat", "energies")):
        try:
            times[kind] = os.stat(os.path.join(directory, name)).st_mtime_ns
        except OSError:
            pass
    if not times:
        return "distances"
    return max(times, key=times.get)


def _infer_kind(path, size):
    name = os.path.basename(path)
    if name == "array.dat":
        return _array_kind(path, size)
    if name == "distances.dat":
        return "distances"
    if name == "energy.dat":
        return "energies"
    if name in ("sort1.dat", "sort2.dat"):
        return _sorted_run_kind(path)
    raise ValueError(f"{path}: the kind of records cannot be told from the name; "
                     f"give kind= one of {sorted(_DTYPES)}")


def open_records(path, kind=None):
    """The records of one of the programs' files as a read-only numpy
    structured array over a memory map of the file (no copy).  kind is told
    from the file name ("array.dat", "distances.dat", "energy.dat",
    "sort1.dat", "sort2.dat") unless given: "spectra", "energy_spectra",
    "distances" or "energies"."""
    path = os.fspath(path)
    size = os.stat(path).st_size
    if kind is None:
        kind = _infer_kind(path, size)
    dtype = record_dtype(kind)
    if size % dtype.itemsize != 0:
        raise ValueError(f"{path}: {size} bytes are not a whole number of {dtype.itemsize}-byte {kind} records")
    if size == 0:
        # mmap cannot map an empty file.
        return np.empty(0, dtype=dtype)
    return np.memmap(path, dtype=dtype, mode="r")
