#!/usr/bin/python3
"""Runs one program of the toolkit under /usr/bin/time -v and times it by its
console: every line of standard output gets a timestamp, and the passes are
told apart by their progress lines ("Counting ...", "Sorting ...") and by the
menu's last line.  In the menu it can drive a plan of queries, one at a
time, timing each from the last answer sent to the menu coming back, with
the bytes and read calls the program made meanwhile (/proc/PID/io).

Modes:
  catalogue  stop at the counting pass's progress line (kill the program)
  menu       run to the menu, then choose exit
  queries    run to the menu, run the query plan, then choose exit
  exit       run to the end on its own (the baseline program)

Prints a JSON object (also written to --json).  Standard library only.
"""

import argparse
import json
import os
import signal
import struct
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")

REPORTS = {
    "slaplacian_distances": ("slaplacian_result.txt", "slaplacian_distances_ascending.txt",
                             "slaplacian_distances_descending.txt", "slaplacian_result.txt",
                             "slaplacian_result.txt", "slaplacian_result.txt"),
    "laplacian_distances": ("laplacian_result.txt", "laplacian_distances_ascending.txt",
                            "laplacian_distances_descending.txt", "laplacian_result.txt",
                            "laplacian_result.txt", "laplacian_result.txt"),
    "adjacency_distances": ("all_distances.txt", "distances_ascending.txt", "distances_descending.txt",
                            "dist_less_largest.txt", "k_distances.txt", "distances_in_interval.txt"),
}


try:
    # With numpy (Debian's python3-numpy) the keys are read as the x87
    # extended values they are, so that the searches below see exactly what
    # the program sees; without it they are rounded to double.
    import numpy
    if numpy.finfo(numpy.longdouble).nmant != 63:
        raise ImportError("long double is not the x87 extended format")
    EXACT = True
except ImportError:
    numpy = None
    EXACT = False


def extended_at(handle, index):
    """The x87 extended key (bytes 16-25) of 32-byte record `index`."""
    handle.seek(32 * index)
    record = handle.read(32)
    if EXACT:
        return numpy.frombuffer(record[16:26] + bytes(6), dtype=numpy.longdouble)[0]
    mantissa, sign_exponent = struct.unpack_from("<QH", record, 16)
    exponent = sign_exponent & 0x7FFF
    if mantissa == 0:
        value = 0.0
    else:
        value = float(mantissa) * 2.0 ** (exponent - 16383 - 63)
    return -value if sign_exponent & 0x8000 else value


# The queries' tolerance: the double constant 1e-11, widened.
TOLERANCE = numpy.longdouble(1e-11) if EXACT else 1e-11


def as_text(value):
    """The value as the shortest decimal that reads back as the same key."""
    return repr(value) if not EXACT else numpy.format_float_positional(value, unique=True, trim="0")


class sorted_keys:
    """Binary searches over the keys of a sorted run file."""

    def __init__(self, path):
        self.handle = open(path, "rb")
        self.n = os.path.getsize(path) // 32

    def first_not_below(self, x):
        """The first index whose key is >= x (n when there is none)."""
        lo, hi = 0, self.n
        while lo < hi:
            mid = (lo + hi) // 2
            if extended_at(self.handle, mid) < x:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def first_above(self, x):
        lo, hi = 0, self.n
        while lo < hi:
            mid = (lo + hi) // 2
            if extended_at(self.handle, mid) <= x:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def records_the_method_reads(self, query):
        """How many records the query's method must read at most, besides
        its binary search: "less" reads from the start up to the first
        record not below value - tolerance; "larger" from the first record
        not below the value to the end (its search may stop inside a run of
        equal keys, which only shortens this); an interval from the last
        record not above its left end up to the first not below right -
        tolerance."""
        kind = query[0]
        query = [kind] + [numpy.longdouble(v) if EXACT else float(v) for v in query[1:]]
        if kind == "less":
            return min(self.n, self.first_not_below(query[1] - TOLERANCE) + 1)
        if kind == "larger":
            return self.n - self.first_not_below(query[1])
        if kind == "interval":
            start = max(0, self.first_above(query[1]) - 1)
            stop = min(self.n, self.first_not_below(query[2] - TOLERANCE) + 1)
            return max(0, stop - start)
        return None


def sorted_run_file(workdir):
    best = None
    for name in ("sort1.dat", "sort2.dat"):
        path = os.path.join(workdir, name)
        if os.path.exists(path) and (best is None or os.path.getsize(path) > os.path.getsize(best)):
            best = path
    return best


def distance_plan(workdir, tool):
    """The standard queries over the sorted run: options 1 to 6 with values
    taken from the run itself (near the bottom, the middle, quartiles)."""
    reports = REPORTS[tool]
    run = sorted_run_file(workdir)
    n = os.path.getsize(run) // 32
    plan = [
        {"name": "1 all, computation order", "answers": ["1"], "report": reports[0]},
        {"name": "2 all ascending", "answers": ["2"], "report": reports[1]},
        {"name": "3 all descending", "answers": ["3"], "report": reports[2]},
    ]
    if n == 0:
        return plan, {}
    with open(run, "rb") as handle:
        def at(fraction):
            return extended_at(handle, min(n - 1, int(n * fraction)))
        bottom = at(0.001)
        middle = at(0.5)
        # A narrow interval from the median up: about n/10,000 records (at
        # least 1,000), widened until its ends are more than the queries'
        # tolerance apart (distances tie a lot).
        left = middle
        step = max(1000, n // 10000)
        right = at(0.5 + step / n)
        while right <= left + 10 * TOLERANCE and step < n:
            step *= 2
            right = at(0.5 + step / n)
        quart1, quart3 = at(0.25), at(0.75)
    fmt = as_text
    values = {"records": n, "bottom": fmt(bottom), "middle": fmt(middle), "narrow_left": fmt(left),
              "narrow_right": fmt(right), "quartile1": fmt(quart1), "quartile3": fmt(quart3), "exact_keys": EXACT}
    plan += [
        {"name": "4 less than bottom value", "answers": ["4", fmt(bottom), "1"], "report": reports[3],
         "method": ["less", fmt(bottom)]},
        {"name": "4 larger than bottom value", "answers": ["4", fmt(bottom), "2"], "report": reports[3],
         "method": ["larger", fmt(bottom)]},
        {"name": "4 less than middle value", "answers": ["4", fmt(middle), "1"], "report": reports[3],
         "method": ["less", fmt(middle)]},
        {"name": "4 larger than middle value", "answers": ["4", fmt(middle), "2"], "report": reports[3],
         "method": ["larger", fmt(middle)]},
        {"name": "5 k least, k=10", "answers": ["5", "10", "1"], "report": reports[4]},
        {"name": "5 k largest, k=10", "answers": ["5", "10", "2"], "report": reports[4]},
        {"name": "5 k least, k=10000000", "answers": ["5", "10000000", "1"], "report": reports[4]},
        {"name": "5 k largest, k=10000000", "answers": ["5", "10000000", "2"], "report": reports[4]},
        {"name": "6 narrow interval (middle)", "answers": ["6", fmt(left), fmt(right)], "report": reports[5],
         "method": ["interval", fmt(left), fmt(right)]},
        {"name": "6 broad interval (quartiles)", "answers": ["6", fmt(quart1), fmt(quart3)],
         "report": reports[5], "method": ["interval", fmt(quart1), fmt(quart3)]},
    ]
    return plan, values


def energy_plan():
    return [
        {"name": "1 all energies", "answers": ["1"], "report": "All_Energies.txt"},
        {"name": "2 ascending", "answers": ["2"], "report": "Energies_Ascending.txt"},
        {"name": "3 descending", "answers": ["3"], "report": "Energies_Descending.txt"},
    ]


def child_of(pid, timeout=5.0):
    path = "/proc/%d/task/%d/children" % (pid, pid)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(path) as f:
                children = f.read().split()
            if children:
                return int(children[0])
        except OSError:
            return None
        time.sleep(0.001)
    return None


def cpu_split(pid):
    """(user, system) CPU seconds of the process, all its threads."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) / TICKS, int(fields[12]) / TICKS
    except (OSError, IndexError, TypeError):
        return None


def cpu_seconds(pid):
    split = cpu_split(pid)
    return None if split is None else split[0] + split[1]


def io_counters(pid):
    try:
        with open("/proc/%d/io" % pid) as f:
            return {k: int(v) for k, v in (line.split(": ") for line in f.read().splitlines())}
    except (OSError, TypeError):
        return None


def count_lines(path):
    lines = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 24)
            if not block:
                return lines
            lines += block.count(b"\n")


def parse_time_v(path):
    wanted = {"Maximum resident set size (kbytes)": "max_rss_kb", "User time (seconds)": "user_s",
              "System time (seconds)": "system_s", "Exit status": "exit_status",
              "Elapsed (wall clock) time (h:mm:ss or m:ss)": "elapsed"}
    result = {}
    try:
        with open(path) as f:
            for line in f:
                key, _, value = line.strip().rpartition(": ")
                if key in wanted:
                    result[wanted[key]] = value
    except OSError:
        return result
    if "max_rss_kb" in result:
        result["max_rss_mb"] = int(result["max_rss_kb"]) / 1024.0
    for key in ("user_s", "system_s"):
        if key in result:
            result[key] = float(result[key])
    if "elapsed" in result:
        parts = [float(p) for p in result["elapsed"].split(":")]
        seconds = 0.0
        for p in parts:
            seconds = seconds * 60 + p
        result["elapsed_s"] = seconds
    return result


def classify(line):
    if line.startswith("Counting distances") or line.startswith("Counting L-energies"):
        return "counting"
    if line.startswith("Sorting distances") or line.startswith("Sorting energies"):
        return "sorting"
    if line.rstrip() in (" 7)Exit", " 7) Exit", " 4)Exit"):
        return "menu"
    if line.startswith("Unexpected end of file"):
        return "cut_off"
    return None


def main():
    parser = argparse.ArgumentParser(description="time a toolkit program by its console")
    parser.add_argument("--program", required=True)
    parser.add_argument("--arg", action="append", default=[], help="argument for the program (baseline)")
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--mode", choices=("catalogue", "menu", "queries", "exit"), required=True)
    parser.add_argument("--plan", choices=("distance", "energy"), default="distance")
    parser.add_argument("--delete-reports", action="store_true", help="delete each report once measured")
    parser.add_argument("--json", help="write the result here too")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    args.workdir = os.path.abspath(args.workdir)
    tool = os.path.basename(program)
    exit_choice = "4" if tool == "laplacian_energy" else "7"
    time_file = os.path.join(args.workdir, "time-v.txt")
    stderr_file = open(os.path.join(args.workdir, "stderr.txt"), "wb")
    with open("/proc/loadavg") as f:
        load_at_start = float(f.read().split()[0])

    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", time_file, program] + args.arg, cwd=args.workdir,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr_file)
    pid = child_of(proc.pid)
    events = {}
    cpu_at = {}
    system_at = {}
    echo_lines = 0
    last_line = ""
    queries = []
    plan = None
    plan_values = {}
    step = 0          # next query of the plan
    answer = 0        # next answer of the current query
    pending = None    # the query being timed
    finished_menu = False

    def send(text):
        proc.stdin.write((text + "\n").encode())
        proc.stdin.flush()

    def mark(name):
        events.setdefault(name, time.monotonic() - start)
        if name not in cpu_at:
            split = cpu_split(pid)
            cpu_at[name] = None if split is None else split[0] + split[1]
            system_at[name] = None if split is None else split[1]

    for raw in proc.stdout:
        line = raw.decode("utf-8", "replace")
        if line.strip():
            last_line = line.strip()
        kind = classify(line)
        if kind is None:
            if "counting" not in events:
                echo_lines += 1
            if pending is not None and answer < len(pending["answers"]) and line.strip():
                # A prompt: give the next answer; the last one starts the clock.
                send(pending["answers"][answer])
                answer += 1
                if answer == len(pending["answers"]):
                    pending["t0"] = time.monotonic()
                    pending["cpu0"] = cpu_seconds(pid)
            continue
        if kind in ("counting", "sorting", "cut_off"):
            mark(kind)
            if kind == "counting" and args.mode == "catalogue":
                if pid is not None:
                    try:
                        os.kill(pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                break
            continue
        # The menu.
        mark("menu")
        now = time.monotonic()
        if pending is not None:
            io_after = io_counters(pid)
            q = pending
            q["seconds"] = now - q.pop("t0")
            cpu1 = cpu_seconds(pid)
            q["cpu_seconds"] = None if q["cpu0"] is None or cpu1 is None else cpu1 - q["cpu0"]
            del q["cpu0"]
            if q["io0"] is not None and io_after is not None:
                q["bytes_read"] = io_after["rchar"] - q["io0"]["rchar"]
                q["read_calls"] = io_after["syscr"] - q["io0"]["syscr"]
                q["bytes_written"] = io_after["wchar"] - q["io0"]["wchar"]
            del q["io0"]
            if "method" in q:
                keys = sorted_keys(sorted_run_file(args.workdir))
                q["records_method_reads"] = keys.records_the_method_reads(q["method"])
                keys.handle.close()
            path = os.path.join(args.workdir, q["report"])
            if os.path.exists(path):
                q["report_bytes"] = os.path.getsize(path)
                q["report_lines"] = count_lines(path)
                if args.delete_reports:
                    os.remove(path)
            queries.append(q)
            pending = None
        if args.mode == "queries":
            if plan is None:
                plan, plan_values = (distance_plan(args.workdir, tool) if args.plan == "distance"
                                     else (energy_plan(), {}))
            if step < len(plan):
                pending = dict(plan[step])
                step += 1
                pending["io0"] = io_counters(pid)
                pending["cpu0"] = cpu_seconds(pid)
                send(pending["answers"][0])
                answer = 1
                if answer == len(pending["answers"]):
                    pending["t0"] = time.monotonic()
                continue
        if not finished_menu:
            finished_menu = True
            send(exit_choice)

    for _ in proc.stdout:
        pass
    proc.wait()
    end = time.monotonic() - start
    stderr_file.close()

    result = {"program": tool, "mode": args.mode, "graphs_echoed": echo_lines, "load_at_start": load_at_start,
              "wall_total_s": end, "events_s": events, "cpu_at_events_s": cpu_at,
              "system_cpu_at_events_s": system_at, "time_v": parse_time_v(time_file),
              "queries": queries, "plan_values": plan_values, "last_line": last_line[-4000:]}
    passes = {}

    def span(begin, end):
        if end not in events or (begin is not None and begin not in events):
            return None
        t0 = events[begin] if begin else 0.0
        c0 = cpu_at.get(begin) if begin else 0.0
        s0 = system_at.get(begin) if begin else 0.0
        return {"wall_s": events[end] - t0, "cpu_s": _diff(cpu_at.get(end), c0),
                "system_s": _diff(system_at.get(end), s0)}
    for name, begin, end in (("catalogue", None, "counting"), ("counting", "counting", "sorting"),
                             ("sorting", "sorting", "menu"), ("start_to_menu", None, "menu")):
        figures = span(begin, end)
        if figures:
            passes[name] = figures
    result["passes"] = passes
    with open(os.path.join(args.workdir, "stderr.txt"), "rb") as f:
        result["stderr_tail"] = f.read()[-2000:].decode("utf-8", "replace")
    text = json.dumps(result, indent=1)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")
    print(text)


def _diff(a, b):
    return None if a is None or b is None else a - b


if __name__ == "__main__":
    main()
