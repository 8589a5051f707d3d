"""The module's numbers against the records the programs write, bit for bit,
read through the memory-mapped readers."""
import os

import numpy as np
import pytest

import spectral_toolkit as st
from conftest import SOURCE_DIR, read_catalogue, x87

DISTANCE_TOOLS = [("slaplacian_distances", "Q"), ("laplacian_distances", "L"), ("adjacency_distances", "A")]


@pytest.mark.parametrize("tool,matrix", DISTANCE_TOOLS)
def test_spectra_and_distances_are_the_records(tool, matrix, run_program, example_graphs):
    directory = run_program(tool, "graphs.txt", "7\n")
    spectra = st.open_records(directory / "array.dat")
    assert isinstance(spectra, np.memmap) and spectra.dtype.itemsize == 528
    assert list(spectra["graph_number"]) == [number for number, _ in example_graphs]
    mine = st.spectrum([a for _, a in example_graphs], matrix=matrix)
    for record, values in zip(spectra, mine):
        assert record["eigenvalue_count"] == 5
        assert np.array_equal(x87(record["eigenvalues"][:5]), x87(values))
        assert not record["eigenvalues"][5:].any()

    distances = st.open_records(directory / "distances.dat")
    n = len(example_graphs)
    assert len(distances) == n * (n - 1) // 2
    k = 0
    for i in range(n):
        for j in range(i + 1, n):
            r = distances[k]
            assert (r["first_graph"], r["second_graph"]) == (example_graphs[i][0], example_graphs[j][0])
            d = st.distance(example_graphs[i][1], example_graphs[j][1], matrix=matrix)
            assert isinstance(d, np.longdouble)
            assert np.array_equal(x87(r["distance"]), x87(d))
            k += 1

    # The sorted run: the same records, ascending.
    runs = [st.open_records(directory / name) for name in ("sort1.dat", "sort2.dat")]
    run = max(runs, key=len)
    assert min(len(r) for r in runs) == 0 and run.dtype.names == ("first_graph", "second_graph", "distance")
    assert np.all(np.diff(run["distance"]) >= 0)
    assert np.array_equal(x87(run["distance"]), x87(np.sort(distances["distance"])))


def test_laplacian_energies_are_the_records(run_program, example_graphs):
    directory = run_program("laplacian_energy", "graphs_L.txt", "4\n")
    spectra = st.open_records(directory / "array.dat")
    assert spectra.dtype.names[-1] == "two_times_edges" and spectra.dtype.itemsize == 544
    energies = st.open_records(directory / "energy.dat")
    assert energies.dtype.names == ("graph_number", "energy")
    laplacians = read_catalogue(os.path.join(SOURCE_DIR, "examples", "graphs_L.txt"))
    from_adjacency = st.laplacian_energy([a for _, a in example_graphs])
    as_given = st.laplacian_energy([m for _, m in laplacians], given=True)
    assert list(energies["graph_number"]) == [number for number, _ in laplacians]
    assert np.array_equal(x87(energies["energy"]), x87(from_adjacency))
    assert np.array_equal(x87(energies["energy"]), x87(as_given))
    for record, (_, m) in zip(spectra, laplacians):
        assert record["two_times_edges"] == np.trace(m)
        assert np.array_equal(x87(record["eigenvalues"][:5]), x87(st.spectrum(m, matrix="given")))
    # The energy tool's sorted run is told from the distance tools'.
    # 33 records of 544 bytes are also 34 of 528 (the distance tools' file
    # of these graphs): the reader looks inside to tell them apart.
    (directory / "short").mkdir(exist_ok=True)
    (directory / "short" / "array.dat").write_bytes((directory / "array.dat").read_bytes()[:33 * 544])
    assert len(st.open_records(directory / "short" / "array.dat")) == 33
    run = max((st.open_records(directory / n) for n in ("sort1.dat", "sort2.dat")), key=len)
    assert run.dtype.names == ("graph_number", "energy") and len(run) == len(laplacians)


def test_readers_refuse_what_they_cannot_map(tmp_path):
    (tmp_path / "distances.dat").write_bytes(bytes(33))
    with pytest.raises(ValueError, match="32-byte"):
        st.open_records(tmp_path / "distances.dat")
    (tmp_path / "array.dat").write_bytes(bytes(100))
    with pytest.raises(ValueError, match="neither"):
        st.open_records(tmp_path / "array.dat")
    (tmp_path / "results.bin").write_bytes(bytes(64))
    with pytest.raises(ValueError, match="kind"):
        st.open_records(tmp_path / "results.bin")
    assert len(st.open_records(tmp_path / "results.bin", kind="energies")) == 2
    with pytest.raises(ValueError, match="kind must be"):
        st.open_records(tmp_path / "results.bin", kind="pairs")
    (tmp_path / "energy.dat").write_bytes(b"")
    assert st.open_records(tmp_path / "energy.dat").shape == (0,)


def run_files(run_program):
    return {"distances": run_program("slaplacian_distances", "graphs.txt", "7\n"),
            "energy": run_program("laplacian_energy", "graphs_L.txt", "4\n")}


MISPLACED = [
    # (the run, its file, the name it is put under alone, what is wrong)
    ("distances", "array.dat", "distances.dat", "bytes 8-15 not zero"),
    ("energy", "energy.dat", "distances.dat", "34 records are no pair count"),
    ("distances", "sort2.dat", "distances.dat", "record 1 holds graphs (19, 29) where the pair order"),
    ("distances", "distances.dat", "array.dat", "slots past its eigenvalue count"),
    ("distances", "distances.dat", "sort1.dat", "the run is not sorted"),
    ("distances", "distances.dat", "energy.dat", "bytes 4-15 not zero"),
    ("energy", "array.dat", "distances.dat", "negative distance"),
]


@pytest.mark.parametrize("run,file,name,words", MISPLACED)
def test_a_file_under_a_name_not_its_own_is_refused_naming_what_is_wrong(run, file, name, words, run_program,
                                                                          tmp_path):
    (tmp_path / name).write_bytes((run_files(run_program)[run] / file).read_bytes())
    with pytest.raises(ValueError) as refused:
        st.open_records(tmp_path / name)
    assert str(tmp_path / name) in str(refused.value) and words in str(refused.value)


def test_a_sorted_run_alone_is_told_by_its_records(run_program, tmp_path):
    for run, names in [("energy", ("graph_number", "energy")), ("distances", ("first_graph", "second_graph", "distance"))]:
        (tmp_path / run).mkdir()
        (tmp_path / run / "sort1.dat").write_bytes((run_files(run_program)[run] / "sort2.dat").read_bytes())
        records = st.open_records(tmp_path / run / "sort1.dat")
        assert records.dtype.names == names
        assert np.array_equal(records, st.open_records(run_files(run_program)[run] / "sort2.dat"))
    # Three energy records are also three pairs of three graphs numbered 0:
    # only the first file beside the run can tell.
    three = b"".join(k.to_bytes(4, "little") + bytes(12) + np.array([k], dtype=np.longdouble).tobytes()
                     for k in (1, 2, 3))
    (tmp_path / "alike").mkdir()
    (tmp_path / "alike" / "sort2.dat").write_bytes(three)
    with pytest.raises(ValueError, match='alike.*give kind="distances" or kind="energies"'):
        st.open_records(tmp_path / "alike" / "sort2.dat")
    (tmp_path / "alike" / "energy.dat").write_bytes(three)
    assert list(st.open_records(tmp_path / "alike" / "sort2.dat")["graph_number"]) == [1, 2, 3]


def test_records_given_a_kind_are_checked_against_it(run_program, tmp_path):
    energy = run_files(run_program)["energy"]
    with pytest.raises(ValueError, match="distances.dat: not energies records: record 0 has bytes 4-15 not zero"):
        st.open_records(run_files(run_program)["distances"] / "distances.dat", kind="energies")
    with pytest.raises(ValueError, match="record 0 has eigenvalue count 0, not from 1 to 32"):
        (tmp_path / "zeros.bin").write_bytes(bytes(528))
        st.open_records(tmp_path / "zeros.bin", kind="spectra")
    assert len(st.open_records(energy / "array.dat", kind="energy_spectra")) == 34
