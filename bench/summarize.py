#!/usr/bin/python3
"""Prints the figures of the benchmark parts from their JSON results, with
each ratio against its target.

  summarize.py RESULTS_DIR [check|catalogue|full|numpy|energy ...]

Standard library only.
"""

import json
import os
import sys

RESULTS = sys.argv[1]
MIB = 1024.0 * 1024.0


def load(name):
    path = os.path.join(RESULTS, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        text = f.read().strip()
    try:
        return json.loads(text)
    except ValueError:
        return None


def num(value, digits=2):
    if value is None:
        return "-"
    if isinstance(value, float):
        return "%.*f" % (digits, value)
    return "{:,}".format(value)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def verdict(value, limit, smaller_is_better=True):
    if value is None:
        return "n/a"
    ok = value <= limit if smaller_is_better else value >= limit
    return "MET" if ok else "MISSED"


def table(header, rows):
    widths = [max(len(str(c)) for c in column) for column in zip(header, *rows)]
    line = "  ".join("%-*s" % (w, h) if i == 0 else "%*s" % (w, h) for i, (w, h) in enumerate(zip(widths, header)))
    print("  " + line)
    print("  " + "  ".join("-" * w for w in widths))
    for row in rows:
        print("  " + "  ".join("%-*s" % (w, c) if i == 0 else "%*s" % (w, c)
                               for i, (w, c) in enumerate(zip(widths, row))))


def cpu_of(run):
    tv = run.get("time_v", {})
    if "user_s" in tv and "system_s" in tv:
        return tv["user_s"] + tv["system_s"]
    return None


def wall_of(run):
    return run.get("wall_total_s")


def rss_of(run):
    return run.get("time_v", {}).get("max_rss_mb")


def inner(run):
    try:
        return json.loads(run.get("last_line", ""))
    except ValueError:
        return {}


def load_line(run):
    return "load average at start %.2f" % run["load_at_start"] if run and "load_at_start" in run else ""


# ---------------------------------------------------------------- sections

def check():
    print("\n-- check (small catalogue): do the programs agree?")
    c = load("check_compare.json")
    if not c:
        print("  no results")
        return
    print("  slaplacian_distances vs baseline: array.dat %s, spectra report %s" % (
        "byte-identical" if c["array_identical"] else "DIFFERS",
        "byte-identical" if c["report_identical"] else "DIFFERS"))
    print("  vs numpy peer: %s pairs (peer %s), same graph pairs in pair order: %s, max |distance difference| %s"
          " (pair order), %s (sorted)" % (num(c["pairs"]), num(c["peer_pairs"]),
                                        c.get("peer_pair_order_same_graphs"),
                                        "%.3g" % c.get("peer_pair_order_max_abs_diff", float("nan")),
                                        "%.3g" % c.get("peer_sorted_max_abs_diff", float("nan"))))
    print("  our sorted run ascending: %s" % c.get("ours_sorted_ascending"))


def catalogue():
    print("\n-- catalogue pass")
    ours = load("catalogue_ours.json")
    base = load("catalogue_baseline.json")
    energy = load("catalogue_energy.json")
    ident = load("catalogue_identity.json")
    if not ours:
        print("  no results")
        return
    graphs = ours["graphs_echoed"]
    print("  %s graphs; %s" % (num(graphs), load_line(ours)))
    rows = []
    o = ours["passes"].get("catalogue", {})
    rows.append(["slaplacian_distances, start to \"Counting distances\"", num(o.get("wall_s")), num(o.get("cpu_s")),
                 num(ratio(graphs, o.get("wall_s")), 0)])
    if base:
        rows.append(["baseline_catalogue (straightforward), whole run", num(wall_of(base)), num(cpu_of(base)),
                     num(ratio(graphs, wall_of(base)), 0)])
    if energy:
        e = energy["passes"].get("start_to_menu", {})
        rows.append(["laplacian_energy (L catalogue), start to menu", num(e.get("wall_s")), num(e.get("cpu_s")),
                     num(ratio(energy["graphs_echoed"], e.get("wall_s")), 0)])
    table(["run", "wall s", "CPU s", "graphs/s (wall)"], rows)
    if base:
        print("  ratio ours / straightforward: %s (wall), %s (CPU)   [lower is better]" % (
            num(ratio(o.get("wall_s"), wall_of(base))), num(ratio(o.get("cpu_s"), cpu_of(base)))))
    if ident:
        print("  ours vs baseline on this catalogue: array.dat %s, report %s" % (
            "byte-identical" if ident["array_identical"] else "DIFFERS",
            "byte-identical" if ident["report_identical"] else "DIFFERS"))
    sb = load("spectrum_bench.json")
    path = os.path.join(RESULTS, "spectrum_bench_check.txt")
    if os.path.exists(path):
        with open(path) as f:
            print("  spectrum_bench: " + f.read().strip())
    if sb:
        print("  each piece alone over the same graphs (Google Benchmark, one pass each; share = of our pass's CPU):")
        rows = []
        times = {}
        for b in sb.get("benchmarks", []):
            name = b["name"].split("/")[0]
            cpu_ms = b["cpu_time"] if b.get("time_unit") == "ms" else b["cpu_time"] / 1e6
            times[name] = cpu_ms / 1000.0
            share = ratio(times[name], o.get("cpu_s"))
            rows.append([name, num(cpu_ms, 0), num(b.get("items_per_second"), 0),
                         "-" if share is None or name == "spectrum_baseline" else "%.0f%%" % (100 * share)])
        table(["piece", "CPU ms", "graphs/s", "share"], rows)
        if "spectrum_library" in times and "spectrum_baseline" in times:
            print("  spectrum alone, ours / straightforward: %s" % num(
                ratio(times["spectrum_library"], times["spectrum_baseline"])))
        parts = sum(times.get(k, 0.0) for k in ("read_text", "graph_matrix", "spectrum_library", "write_report",
                                                 "write_records", "echo_headers"))
        if o.get("cpu_s"):
            print("  pieces add up to %.2f s of the pass's %.2f s CPU (the rest: pipe echo, allocation, the"
                  " counting pass's start before the stop)" % (parts, o["cpu_s"]))


def full():
    print("\n-- full run: slaplacian_distances")
    run = load("full_slaplacian.json")
    if not run:
        print("  no results")
        return
    pv = run.get("plan_values", {})
    tv = run.get("time_v", {})
    print("  %s graphs, %s records; %s" % (num(run["graphs_echoed"]), num(pv.get("records")), load_line(run)))
    rows = []
    for name in ("catalogue", "counting", "sorting", "start_to_menu"):
        p = run["passes"].get(name)
        if p:
            rows.append([name.replace("_", " "), num(p["wall_s"]), num(p["cpu_s"]), num(p.get("system_s"))])
    table(["pass", "wall s", "CPU s", "of it system s"], rows)
    print("  peak resident memory %s MB (whole run, queries included; target <= 400)  %s" % (
        num(rss_of(run), 1), verdict(rss_of(run), 400)))
    print("  query values: bottom %s (record n/1000), middle %s (n/2), narrow interval %s .. %s, broad %s .. %s" % (
        pv.get("bottom"), pv.get("middle"), pv.get("narrow_left"), pv.get("narrow_right"), pv.get("quartile1"),
        pv.get("quartile3")))
    rows = []
    by_name = {}
    for q in run.get("queries", []):
        by_name[q["name"]] = q
        lines = q.get("report_lines")
        needed = q.get("records_method_reads", lines)
        beyond = None
        if q.get("bytes_read") is not None and needed is not None:
            beyond = (q["bytes_read"] - 32 * needed) / MIB
        rows.append([q["name"], num(lines), num(q.get("seconds"), 3), num(q.get("cpu_seconds")),
                     num(q.get("bytes_read", 0) / MIB, 1), num(q.get("read_calls")),
                     num(needed - lines) if needed is not None and lines is not None else "-",
                     "-" if beyond is None else "%.2f" % beyond,
                     num(ratio(lines, q.get("seconds")), 0) if lines else "-"])
    table(["query", "lines", "wall s", "CPU s", "MiB read", "reads", "unlisted", "MiB beyond", "lines/s"], rows)
    print("  (unlisted: records that the method has to read without listing them, ties within the tolerance at its"
          " bounds;")
    print("   MiB beyond: bytes read minus 32 per record the method has to read: binary search and block overrun)")

    def pair(slow, fast, label, limit=1.2):
        a, b = by_name.get(slow), by_name.get(fast)
        if a and b:
            r = ratio(a.get("seconds"), b.get("seconds"))
            print("  %s: %s  (target <= %.1f)  %s" % (label, num(r), limit, verdict(r, limit)))
    pair("3 all descending", "2 all ascending", "descending / ascending report")
    pair("5 k largest, k=10000000", "5 k least, k=10000000", "k largest / k least, k = 10,000,000")
    pair("5 k largest, k=10", "5 k least, k=10", "k largest / k least, k = 10 (milliseconds: noise)")
    for name in ("4 less than bottom value", "4 larger than bottom value", "4 less than middle value",
                 "4 larger than middle value", "6 narrow interval (middle)", "6 broad interval (quartiles)"):
        q = by_name.get(name)
        if q and q.get("bytes_read") is not None:
            needed = q.get("records_method_reads", q.get("report_lines", 0))
            beyond = q["bytes_read"] - 32 * needed
            print("  %-30s reads its records and the search only: %s (%.2f MiB beyond, limit 4)" % (
                name, "MET" if beyond <= 4 * MIB else "MISSED", beyond / MIB))


def numpy_part():
    print("\n-- against the numpy peer (eigvalsh, pdist, argsort, 32-byte records; BLAS threads %s)"
          % os.environ.get("BENCH_NUMPY_THREADS", "2"))
    rows = []
    verdicts = []
    for tool, kind in (("slaplacian_distances", "signless"), ("laplacian_distances", "laplacian"),
                       ("adjacency_distances", "adjacency")):
        ours = load("numpy_ours_%s.json" % tool) or (load("full_slaplacian.json") if kind == "signless" else None)
        peer = load("numpy_peer_%s.json" % kind)
        if not ours or not peer:
            continue
        o = ours["passes"].get("start_to_menu", {})
        w = ratio(o.get("wall_s"), wall_of(peer))
        c = ratio(o.get("cpu_s"), cpu_of(peer))
        rows.append([tool, num(o.get("wall_s")), num(o.get("cpu_s")), num(rss_of(ours), 0), num(wall_of(peer)),
                     num(cpu_of(peer)), num(rss_of(peer), 0), num(w), num(c)])
        verdicts.append("  %s: ratio %s (target <= 0.4) %s; our peak RSS %s MB (target <= 400) %s" % (
            tool, num(w), verdict(w, 0.4), num(rss_of(ours), 0), verdict(rss_of(ours), 400)))
        phases = inner(peer).get("phases_s")
        if phases:
            verdicts.append("    peer phases: " + ", ".join("%s %.2f s" % (k, v) for k, v in phases.items()) +
                            ", imports %.2f s" % inner(peer).get("import_s", 0))
    if not rows:
        print("  no results")
        return
    table(["tool", "ours wall s", "ours CPU s", "ours RSS MB", "numpy wall s", "numpy CPU s", "numpy RSS MB",
           "ratio wall", "ratio CPU"], rows)
    for v in verdicts:
        print(v)


def energy():
    print("\n-- laplacian_energy against the numpy peer")
    ours = load("energy_ours.json")
    peer = load("numpy_peer_energy.json")
    if not ours or not peer:
        print("  no results")
        return
    o = ours["passes"].get("start_to_menu", {})
    w = ratio(o.get("wall_s"), wall_of(peer))
    table(["run", "wall s", "CPU s", "RSS MB"],
          [["laplacian_energy, start to menu (%s graphs)" % num(ours["graphs_echoed"]), num(o.get("wall_s")),
            num(o.get("cpu_s")), num(rss_of(ours), 0)],
           ["numpy peer, whole script", num(wall_of(peer)), num(cpu_of(peer)), num(rss_of(peer), 0)]])
    print("  ratio ours / numpy: %s (wall; target <= 1) %s, %s (CPU)" % (num(w), verdict(w, 1.0),
                                                                          num(ratio(o.get("cpu_s"), cpu_of(peer)))))
    phases = inner(peer).get("phases_s")
    if phases:
        print("  peer phases: " + ", ".join("%s %.3f s" % (k, v) for k, v in phases.items()) +
              ", imports %.2f s" % inner(peer).get("import_s", 0))
    for q in ours.get("queries", []):
        print("  menu %-16s %s lines in %.3f s" % (q["name"], num(q.get("report_lines")), q.get("seconds", 0)))


def build_line(part):
    path = os.path.join(RESULTS, part + ".build")
    if os.path.exists(path):
        with open(path) as f:
            print("  measured on " + f.read().strip())


SECTIONS = {"check": check, "catalogue": catalogue, "full": full, "numpy": numpy_part, "energy": energy}

if __name__ == "__main__":
    for part in sys.argv[2:] or list(SECTIONS):
        SECTIONS[part]()
        build_line(part)
