"""The benchmark's figures from the driver's runs: medians of each program and
the median of the ratios of runs paired one by one, plus the exe's bytes
outside its resources (file size less the raw size of .rsrc).

usage: figures.py RUNS.tsv PELVANE.exe FLOOR.exe FIGURES.md
"""
import statistics
import struct
import sys
from pathlib import Path

GOALS = {"start": 1.15, "peak": 1.15, "apply": 1.5}
OUTSIDE_GOAL = 256 * 1024


def sections(path):
    data = path.read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise SystemExit(f"{path}: not a PE file")
    count = struct.unpack_from("<H", data, header + 6)[0]
    optional = struct.unpack_from("<H", data, header + 20)[0]
    table = header + 24 + optional
    found = {}
    for i in range(count):
        name, _, _, raw = struct.unpack_from("<8sIII", data, table + 40 * i)
        found[name.rstrip(b"\0").decode("latin-1")] = raw
    return len(data), found


def outside_resources(path):
    size, found = sections(path)
    return size - found.get(".rsrc", 0)


def main():
    runs_file, pelvane, floor, figures_file = (Path(a) for a in sys.argv[1:5])
    runs = {}
    for line in runs_file.read_text().splitlines():
        program, pair, start, apply, peak = line.split("\t")
        runs.setdefault(program, {})[int(pair)] = {"start": float(start), "apply": float(apply), "peak": int(peak)}
    pairs = sorted(set(runs["pelvane"]) & set(runs["floor"]))
    if not pairs:
        raise SystemExit("no paired runs")

    rows = []
    for key, label, unit, scale, digits in (("start", "start to visible window", "ms", 1, 1),
                                            ("peak", "peak working set", "KiB", 1 / 1024, 0),
                                            ("apply", "\"Apply\" (Small Arrow) to the question shown", "ms", 1, 1)):
        mine = [runs["pelvane"][p][key] for p in pairs]
        theirs = [runs["floor"][p][key] for p in pairs]
        ratios = [a / b for a, b in zip(mine, theirs)]
        ratio = statistics.median(ratios)
        rows.append((label, f"{statistics.median(mine) * scale:,.{digits}f} {unit}",
                     f"{statistics.median(theirs) * scale:,.{digits}f} {unit}",
                     f"{ratio:.2f} × ({min(ratios):.2f} to {max(ratios):.2f})", f"≤ {GOALS[key]} ×",
                     "met" if ratio <= GOALS[key] else "not met"))
    outside = outside_resources(pelvane)
    rows.append(("bytes outside resources", f"{outside:,}", f"{outside_resources(floor):,}", "",
                 f"≤ {OUTSIDE_GOAL:,}", "met" if outside <= OUTSIDE_GOAL else "not met"))

    header = ("Figure", "Pelvane.exe (median)", "floor (median)", "paired ratio, median (range)", "goal", "")
    table = [header, ("---",) * len(header)] + rows
    text = "\n".join("| " + " | ".join(row) + " |" for row in table)
    note = (f"{len(pairs)} paired runs of each under Wine after a warm-up, one run of tools/bench on a shared machine; "
            "the exe is build/windows/Pelvane.exe without symbols.")
    figures_file.write_text(f"# Benchmark figures\n\n{note}\n\n{text}\n")
    print(text)
    print(f"\n{note}\nWritten to {figures_file}")


if __name__ == "__main__":
    main()
