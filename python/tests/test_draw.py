"""st.draw: a picture of graphs through networkx and matplotlib, and the
ImportError that names what is missing where they are not installed."""
import struct
import sys
import xml.etree.ElementTree as ET

import pytest

import spectral_toolkit as st


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    assert data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def test_a_pair_side_by_side_into_a_png(tmp_path):
    pytest.importorskip("networkx")
    pytest.importorskip("matplotlib")
    path = tmp_path / "pair.png"
    st.draw(["Ds_", b"Dl?\n"], path, spectrum="A")
    width, height = png_size(path)
    assert width > height > 100  # two graphs in one row


def test_rows_of_columns_and_labels_in_an_svg(tmp_path):
    nx = pytest.importorskip("networkx")
    pytest.importorskip("matplotlib")
    path = tmp_path / "class.svg"
    st.draw([nx.petersen_graph(), "DhC", "Ds_"], path, columns=2, spectrum="L")
    root = ET.parse(path).getroot()  # an SVG that parses
    assert root.tag.endswith("svg")
    # matplotlib writes each text's string as a comment beside its glyphs.
    text = path.read_text()
    for label in ["graph 0", "DhC", "Ds_", "L: 0, 1^3, 5", "L: 0, 2^5, 5^4"]:
        assert label in text, label
    width, height = (float(root.get(k).rstrip("pt")) for k in ("width", "height"))
    assert height > width / 2  # two rows


def test_what_it_refuses(tmp_path):
    pytest.importorskip("networkx")
    pytest.importorskip("matplotlib")
    with pytest.raises(ValueError, match="at least one graph"):
        st.draw([], tmp_path / "none.png")
    with pytest.raises(ValueError, match="columns must be a positive integer"):
        st.draw(["Ds_"], tmp_path / "x.png", columns=0)
    with pytest.raises(ValueError, match="names has 1 names for 2 graphs"):
        st.draw(["Ds_", "DhC"], tmp_path / "x.png", names=["star"])
    with pytest.raises(ValueError, match="matrix must be"):
        st.draw(["Ds_"], tmp_path / "x.png", spectrum="AC")


@pytest.mark.parametrize("hidden, named", [
    (["matplotlib"], "needs matplotlib, which is not installed (Debian: apt-get install python3-matplotlib)"),
    (["networkx", "matplotlib"], "needs networkx and matplotlib, which are not installed "
                                 "(Debian: apt-get install python3-networkx python3-matplotlib)"),
])
def test_a_missing_library_is_named(tmp_path, monkeypatch, hidden, named):
    for module in hidden:
        monkeypatch.setitem(sys.modules, module, None)  # import raises ImportError
    with pytest.raises(ImportError, match=named.replace("(", r"\(").replace(")", r"\)")):
        st.draw(["Ds_"], tmp_path / "x.png")
