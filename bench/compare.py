#!/usr/bin/python3
"""The conversion side by side with earcut, in one run.

    bench/compare.py [--build build/native-release] [--out build/compare] [--limit 20]

For each shape (convex, noisy star, spiral band, comb, pinwheel of petals
meeting at one point, a ring repeating three vertices) at growing n, and for
every earcut fixture (tests/support/fixtures/earcut), prints one table row:
our conversion's time (bench/conversion_timing: the conversion alone, through
a host that keeps no world) and that time a point, earcut.hpp's (Debian's
python3-mapbox-earcut, its triangulate call alone), earcut's in JavaScript
(the npm package, installed into OUT/node, when node and npm are on PATH),
the ratio, our host calls a point, how many points our tip tests asked the
host about (our own arithmetic decided the others) and our process's peak
memory. A shape goes up in n until our time or earcut.hpp's would pass
--limit seconds, as foretold from the two sizes before; earcut.js stops at
the first size of a shape that took it longer. Then, for each shape
at the largest n measured, the whole run of `meshpatch convert` (reading the
points, the conversion, the crossing check, writing the OBJ) against
earcut.hpp's time.
Writes the tables to OUT/compare.md and time against n, log-log, to
OUT/compare.svg.

Debian's python3 on purpose: python3-mapbox-earcut is installed for it.
"""

import argparse
import json
import math
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import mapbox_earcut
import numpy

ROOT = Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "support" / "fixtures" / "earcut"
SHAPES = {"convex": "convex", "star": "noisy star", "spiral": "spiral band", "comb": "comb",
          "pinwheel": "pinwheel", "ring3": "three vertices repeated"}
SIZES = [100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000]
EARCUT_JS_VERSION = "3.2.5"


def run_ours(timing, args, points_file):
    """Our conversion in its own process: its figures, or None when it failed."""
    result = subprocess.run([str(timing), *args, "--points", str(points_file)], stdout=subprocess.PIPE)
    if result.returncode != 0:
        return None
    figures = json.loads(result.stdout)
    figures["peak_mib"] = figures["peak_kib"] / 1024.0 if figures["peak_kib"] >= 0 else None
    return figures


def read_points(points_file):
    """The outline as earcut takes it: x and y, each point once."""
    rows = [line.split()[:2] for line in points_file.read_text().splitlines() if line.strip()]
    return numpy.array(rows, dtype=numpy.float64).reshape(-1, 2)


def best_ms(triangulate, budget_s=0.3, most=50):
    """The best of a few runs: again until the budget is spent."""
    best, spent, runs = math.inf, 0.0, 0
    while runs < most and (runs == 0 or spent < budget_s):
        start = time.perf_counter()
        triangulate()
        elapsed = time.perf_counter() - start
        best, spent, runs = min(best, elapsed), spent + elapsed, runs + 1
    return best * 1e3


def earcut_hpp_ms(points):
    rings = numpy.array([len(points)], dtype=numpy.uint32)
    return best_ms(lambda: mapbox_earcut.triangulate_float64(points, rings))


class EarcutJs:
    """earcut in JavaScript, when node and npm are at hand: all outlines timed in one node process."""

    def __init__(self, folder):
        self.module = None
        if not (shutil.which("node") and shutil.which("npm")):
            print("compare: no node or npm on PATH, so no earcut.js column", file=sys.stderr)
            return
        module = folder / "node_modules" / "earcut" / "src" / "earcut.js"
        if not module.exists():
            folder.mkdir(parents=True, exist_ok=True)
            installed = subprocess.run(["npm", "install", "--prefix", str(folder), "--no-audit", "--no-fund",
                                        f"earcut@{EARCUT_JS_VERSION}"], stdout=subprocess.DEVNULL)
            if installed.returncode != 0 or not module.exists():
                print("compare: npm could not install earcut, so no earcut.js column", file=sys.stderr)
                return
        self.module = module

    def times_ms(self, points_files, limit_s):
        """Each file's best time, none past the first size of its shape that took over the limit."""
        if not self.module:
            return [None] * len(points_files)
        result = subprocess.run(["node", str(ROOT / "bench" / "earcut_timing.mjs"), str(self.module),
                                 str(1000 * limit_s), *map(str, points_files)], stdout=subprocess.PIPE, check=True)
        return json.loads(result.stdout)


def foretold_s(measured, n):
    """Our time at n, grown from the last size as it grew from the one before (as n² at first)."""
    slope = 2.0
    if len(measured) > 1:
        (n1, t1), (n2, t2) = measured[-2:]
        if t1 > 0 and t2 > 0:
            slope = math.log(t2 / t1) / math.log(n2 / n1)
    n_last, t_last = measured[-1]
    return t_last * (n / n_last) ** slope


def hpp_of(points_file):
    return earcut_hpp_ms(read_points(points_file)) if points_file.exists() else None


def cases(limit_s, timing, scratch):
    """Every measured row: the shapes up to the limit, then the fixtures. earcut.hpp is timed as each
    row is made, and a shape stops growing where either side's time would pass the limit: earcut is
    quadratic or worse on some of them."""
    rows = []
    for shape, label in SHAPES.items():
        ours_measured, hpp_measured = [], []
        for n in SIZES:
            if ours_measured and max(foretold_s(ours_measured, n), foretold_s(hpp_measured, n)) > limit_s:
                break
            points_file = scratch / f"{shape}-{n}.xyz"
            ours = run_ours(timing, [shape, str(n)], points_file)
            hpp_ms = hpp_of(points_file)
            rows.append({"shape": label, "n": n, "ours": ours, "points_file": points_file, "hpp_ms": hpp_ms})
            if not ours or hpp_ms is None:
                break
            ours_measured.append((n, ours["ms"] / 1e3))
            hpp_measured.append((n, hpp_ms / 1e3))
            print(f"compare: {label} {n}: {ours['ms']:.1f} ms, earcut.hpp {hpp_ms:.3f} ms", file=sys.stderr)
    for fixture in sorted(FIXTURES.glob("*.json")):
        points_file = scratch / f"fixture-{fixture.stem}.xyz"
        ours = run_ours(timing, ["fixture", fixture.stem], points_file)
        rows.append({"shape": f"fixture {fixture.stem}", "n": ours["points"] if ours else 0, "ours": ours,
                     "points_file": points_file, "hpp_ms": hpp_of(points_file), "fixture": True})
    return rows


def run_tool(tool, points_file, scratch):
    """`meshpatch convert` of the points: its whole time and the conversion's own, in ms, or None."""
    start = time.perf_counter()
    result = subprocess.run([str(tool), "convert", str(points_file), "-o", str(scratch / "end-to-end.obj"),
                             "--stats"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    whole_ms = (time.perf_counter() - start) * 1e3
    if result.returncode != 0:
        return None
    conversion = [line for line in result.stdout.splitlines() if line.startswith("conversion ms: ")]
    return {"whole_ms": whole_ms, "conversion_ms": float(conversion[0].split(": ")[1])}


def end_to_end_rows(rows, tool, scratch):
    """Each shape's largest measured outline through the tool."""
    largest = {}
    for row in rows:
        if not row.get("fixture") and row["ours"]:
            largest[row["shape"]] = row
    chosen = []
    for row in largest.values():
        tool_ms = run_tool(tool, row["points_file"], scratch)
        chosen.append({"shape": row["shape"], "n": row["n"], "tool": tool_ms, "hpp_ms": row["hpp_ms"]})
        if tool_ms:
            print(f"compare: meshpatch convert {row['shape']} {row['n']}: {tool_ms['whole_ms']:.1f} ms",
                  file=sys.stderr)
    return chosen


def figure(value, digits=2):
    return "–" if value is None else f"{value:,.{digits}f}"


def table(rows):
    lines = ["| shape | n | ours ms | ours µs a point | earcut.hpp ms | ours/earcut.hpp | earcut.js ms | "
             "host calls a point | points asked | peak MiB |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]

    def line(shape, n, ours_ms, hpp_ms, js_ms, calls_per_point, asked, peak_mib):
        ratio = ours_ms / hpp_ms if ours_ms is not None and hpp_ms else None
        per_point_us = ours_ms * 1e3 / n if ours_ms is not None and n else None
        lines.append(f"| {shape} | {n:,} | {figure(ours_ms)} | {figure(per_point_us, 2)} | {figure(hpp_ms, 3)} | "
                     f"{figure(ratio, 1)} | {figure(js_ms, 3)} | {figure(calls_per_point, 0)} | "
                     f"{figure(asked, 0)} | {figure(peak_mib, 1)} |")

    for row in rows:
        ours = row["ours"]
        line(row["shape"], row["n"], ours and ours["ms"], row["hpp_ms"], row["js_ms"],
             ours and ours["host_calls"] / ours["points"], ours and ours["asked_points"], ours and ours["peak_mib"])
    fixtures = [row for row in rows if row.get("fixture") and row["ours"]]
    if fixtures:
        points = sum(row["n"] for row in fixtures)
        js = [row["js_ms"] for row in fixtures]
        line(f"all {len(fixtures)} fixtures", points, sum(row["ours"]["ms"] for row in fixtures),
             sum(row["hpp_ms"] for row in fixtures), None if None in js else sum(js),
             sum(row["ours"]["host_calls"] for row in fixtures) / points,
             sum(row["ours"]["asked_points"] for row in fixtures),
             max((row["ours"]["peak_mib"] for row in fixtures if row["ours"]["peak_mib"]), default=None))
    return "\n".join(lines) + "\n"


def end_to_end_table(rows):
    lines = ["| shape | n | meshpatch convert ms | conversion ms | the rest ms | earcut.hpp ms | "
             "meshpatch convert/earcut.hpp |",
             "|---|---:|---:|---:|---:|---:|---:|"]
    for row in rows:
        tool = row["tool"]
        whole = tool and tool["whole_ms"]
        conversion = tool and tool["conversion_ms"]
        rest = whole - conversion if tool else None
        ratio = whole / row["hpp_ms"] if tool and row["hpp_ms"] else None
        lines.append(f"| {row['shape']} | {row['n']:,} | {figure(whole, 1)} | {figure(conversion, 1)} | "
                     f"{figure(rest, 1)} | {figure(row['hpp_ms'], 3)} | {figure(ratio, 1)} |")
    return "\n".join(lines) + "\n"


def svg_plot(rows):
    """Time against n, log-log, one panel per shape: ours, earcut.hpp and earcut.js."""
    series = {"ours": ("#d62728", lambda row: row["ours"] and row["ours"]["ms"]),
              "earcut.hpp": ("#1f77b4", lambda row: row["hpp_ms"]),
              "earcut.js": ("#2ca02c", lambda row: row["js_ms"])}
    shaped = [row for row in rows if not row.get("fixture") and row["ours"]]
    values = [ms for row in shaped for _, ms_of in series.values() if (ms := ms_of(row))]
    if not values:
        return ""
    ms_low, ms_high = math.floor(math.log10(min(values))), math.ceil(math.log10(max(values)))
    n_low, n_high = 2, 6
    width, margin, panel_w, panel_h = 960, 60, 360, 240
    height = 50 + (len(SHAPES) + 1) // 2 * (panel_h + 2 * margin) + 10
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" '
           f'font-size="11">', '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">Triangulation time against '
           f'points (log-log)</text>']
    for index, (shape, label) in enumerate(SHAPES.items()):
        left = margin + (index % 2) * (panel_w + 2 * margin)
        top = 50 + (index // 2) * (panel_h + 2 * margin)

        def x_of(n):
            return left + (math.log10(n) - n_low) / (n_high - n_low) * panel_w

        def y_of(ms):
            return top + panel_h - (math.log10(ms) - ms_low) / max(1, ms_high - ms_low) * panel_h

        out.append(f'<rect x="{left}" y="{top}" width="{panel_w}" height="{panel_h}" fill="none" stroke="#888"/>')
        out.append(f'<text x="{left + panel_w / 2}" y="{top - 8}" text-anchor="middle" font-size="13">{label}</text>')
        for decade in range(n_low, n_high + 1):
            out.append(f'<line x1="{x_of(10 ** decade)}" y1="{top}" x2="{x_of(10 ** decade)}" '
                       f'y2="{top + panel_h}" stroke="#eee"/>')
            out.append(f'<text x="{x_of(10 ** decade)}" y="{top + panel_h + 14}" text-anchor="middle">'
                       f'10^{decade}</text>')
        for decade in range(ms_low, ms_high + 1):
            out.append(f'<line x1="{left}" y1="{y_of(10 ** decade)}" x2="{left + panel_w}" y2="{y_of(10 ** decade)}" '
                       f'stroke="#eee"/>')
            out.append(f'<text x="{left - 4}" y="{y_of(10 ** decade) + 4}" text-anchor="end">{10.0 ** decade:g} ms'
                       f'</text>')
        out.append(f'<text x="{left + panel_w / 2}" y="{top + panel_h + 30}" text-anchor="middle">points</text>')
        for name, (colour, ms_of) in series.items():
            points = [(x_of(row["n"]), y_of(ms)) for row in shaped if row["shape"] == label and (ms := ms_of(row))]
            if points:
                path = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
                out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
                out.extend(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3" fill="{colour}"/>' for x, y in points)
    for index, (name, (colour, _)) in enumerate(series.items()):
        out.append(f'<rect x="{margin + index * 120}" y="{height - 24}" width="14" height="4" fill="{colour}"/>')
        out.append(f'<text x="{margin + index * 120 + 20}" y="{height - 18}">{name}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "native-release")
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "compare")
    parser.add_argument("--limit", type=float, default=20.0,
                        help="seconds our conversion or earcut.hpp may take at one size")
    options = parser.parse_args()
    timing = options.build / "bench" / "conversion_timing"
    tool = options.build / "tools" / "meshpatch"
    for program in (timing, tool):
        if not program.exists():
            sys.exit(f"compare: no {program}; build it: cmake --build --preset native-release")
    options.out.mkdir(parents=True, exist_ok=True)
    earcut_js = EarcutJs(options.out / "node")
    with tempfile.TemporaryDirectory() as scratch:
        rows = cases(options.limit, timing, Path(scratch))
        for row, js_ms in zip(rows, earcut_js.times_ms([row["points_file"] for row in rows], options.limit)):
            row["js_ms"] = js_ms
        whole_runs = end_to_end_rows(rows, tool, Path(scratch))
    text = table(rows) + "\nEnd to end:\n\n" + end_to_end_table(whole_runs)
    print(text, end="")
    (options.out / "compare.md").write_text(text)
    (options.out / "compare.svg").write_text(svg_plot(rows))
    print(f"compare: wrote {options.out / 'compare.md'} and {options.out / 'compare.svg'}", file=sys.stderr)


if __name__ == "__main__":
    main()
