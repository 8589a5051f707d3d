"""st.draw: graphs drawn side by side into one picture, through networkx
and matplotlib (Debian: python3-networkx, python3-matplotlib), as the
program draw_graphs draws them through Graphviz."""
import math


def _plotting():
    """networkx and matplotlib.pyplot (on the Agg back end, which needs no
    display), or an ImportError naming what is missing."""
    missing = []
    try:
        import networkx
    except ImportError:
        missing.append(("networkx", "python3-networkx"))
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as pyplot
    except ImportError:
        missing.append(("matplotlib", "python3-matplotlib"))
    if missing:
        names = " and ".join(name for name, _ in missing)
        packages = " ".join(package for _, package in missing)
        raise ImportError(f"spectral_toolkit.draw needs {names}, which {'is' if len(missing) == 1 else 'are'} "
                          f"not installed (Debian: apt-get install {packages})")
    return networkx, pyplot


def _name(g, k):
    """A graph6 line names itself; any other graph is "graph k"."""
    if isinstance(g, (bytes, bytearray)):
        return bytes(g).decode("ascii").strip()
    if isinstance(g, str):
        return g.strip()
    return f"graph {k}"


def _spectrum_text(g, matrix):
    """"-2, 0^3, 2": the ascending spectrum, each value once with its
    multiplicity, in the programs' number format, four values to a line
    (a -0 counted with the 0s, as draw_graphs counts them: x + 0 is +0)."""
    from . import format_distance, spectrum
    values = [format_distance(x + 0) for x in spectrum(g, matrix=matrix)]
    grouped = []
    for value in values:
        if grouped and grouped[-1][0] == value:
            grouped[-1][1] += 1
        else:
            grouped.append([value, 1])
    shown = [value if count == 1 else f"{value}^{count}" for value, count in grouped]
    lines = [", ".join(shown[k:k + 4]) for k in range(0, len(shown), 4)]
    return f"{matrix}: " + ",\n".join(lines)


def draw(graphs, path, spectrum=None, columns=4, names=None):
    """Draws graphs (an iterable of graphs: networkx graphs, 0/1 numpy
    arrays or graph6 lines) side by side into the picture file path (PNG,
    SVG or PDF by its suffix, as matplotlib writes them), columns to a row,
    each labelled with its name (a graph6 line's own text, otherwise
    "graph i" with i its 0-based position, or names[i]) and, given
    spectrum="A" (or any letter spectrum() takes), its spectrum as the
    programs print numbers.  Each graph is laid out by networkx's spring
    layout with a fixed seed, so a drawing is the same every time.

    Raises an ImportError naming what is missing when networkx or
    matplotlib is not installed.

    >>> st.draw(["Ds_", "Dl?"], "pair.png", spectrum="A")   # doctest: +SKIP
    """
    from . import _adjacency, _graphs, _integer
    networkx, pyplot = _plotting()
    single, items = _graphs(graphs, "draw")
    columns = _integer(columns, "columns")
    if columns < 1:
        raise ValueError(f"columns must be a positive integer, not {columns}")
    if not items:
        raise ValueError("draw takes at least one graph")
    if names is not None and len(names) != len(items):
        raise ValueError(f"names has {len(names)} names for {len(items)} graphs")
    rows = math.ceil(len(items) / columns)
    shown = min(columns, len(items))
    figure, axes = pyplot.subplots(rows, shown, figsize=(2.6 * shown, 2.9 * rows), squeeze=False)
    try:
        for k, ax in enumerate(axes.flat):
            if k >= len(items):
                ax.set_axis_off()
                continue
            g = networkx.from_numpy_array(_adjacency(items[k]))
            places = networkx.spring_layout(g, seed=1)
            networkx.draw_networkx(g, places, ax=ax, with_labels=False, node_size=40, node_color="black")
            label = names[k] if names is not None else _name(items[k], k)
            if spectrum is not None:
                label += "\n" + _spectrum_text(items[k], spectrum)
            ax.set_title(label, fontsize=9, y=-0.02, va="top")
            ax.set_axis_off()
        figure.tight_layout()
        figure.savefig(path, dpi=100)
    finally:
        pyplot.close(figure)
