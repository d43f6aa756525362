"""The benchmark's figures from the driver's runs: medians of each program and
the median of the ratios of runs paired one by one (Pelvane against the floor
that does the required work; the plain floor's beside them for reference),
plus the exe's bytes outside its resources (file size less the raw size of
.rsrc).

usage: figures.py RUNS.tsv PELVANE.exe FLOOR.exe FIGURES.md
"""
import statistics
import struct
import sys
from pathlib import Path

GOALS = {"start": 1.15, "peak": 1.15, "apply": 1.15}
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
    rounds = sorted(set.intersection(*(set(runs.get(name, {})) for name in ("pelvane", "floor", "plain"))))
    if not rounds:
        raise SystemExit("no complete rounds")

    def compared(key, other):
        mine = [runs["pelvane"][r][key] for r in rounds]
        theirs = [runs[other][r][key] for r in rounds]
        ratios = [a / b for a, b in zip(mine, theirs)]
        return statistics.median(mine), statistics.median(theirs), ratios

    rows = []
    for key, label, unit, scale, digits in (("start", "start to visible window", "ms", 1, 1),
                                            ("peak", "peak working set", "KiB", 1 / 1024, 0),
                                            ("apply", "\"Apply\" (Small Arrow) to the question shown", "ms", 1, 1)):
        mine, floor_median, ratios = compared(key, "floor")
        _, plain_median, plain_ratios = compared(key, "plain")
        ratio = statistics.median(ratios)
        rows.append((label, f"{mine * scale:,.{digits}f} {unit}", f"{floor_median * scale:,.{digits}f} {unit}",
                     f"{ratio:.2f} × ({min(ratios):.2f} to {max(ratios):.2f})", f"≤ {GOALS[key]} ×",
                     "yes" if ratio <= GOALS[key] else "no",
                     f"{plain_median * scale:,.{digits}f} {unit}", f"{statistics.median(plain_ratios):.2f} ×"))
    outside = outside_resources(pelvane)
    floor_outside = outside_resources(floor)
    rows.append(("bytes outside resources", f"{outside:,}", f"{floor_outside:,}", "",
                 f"≤ {OUTSIDE_GOAL:,}", "yes" if outside <= OUTSIDE_GOAL else "no", f"{floor_outside:,}", ""))

    header = ("Figure", "Pelvane.exe (median)", "floor (median)", "paired ratio, median (range)", "goal", "goal met",
              "plain floor (median)", "ratio to the plain floor")
    table = [header, ("---",) * len(header)] + rows
    text = "\n".join("| " + " | ".join(row) + " |" for row in table)
    note = (f"{len(rounds)} rounds of one run of each under Wine after a warm-up, one run of tools/bench on a shared "
            "machine; the exe is build/windows/Pelvane.exe without symbols. The floor does the work Pelvane's features "
            "need in the least way that is as safe (pictures decoded through GDI+ and drawn, the icon written as safely as "
            "Pelvane's against a standard user, the registry value, a task dialog with custom buttons and its "
            "callback); the plain floor (Floor.exe plain) does none of it.")
    figures_file.write_text(f"# Benchmark figures\n\n{note}\n\n{text}\n")
    print(text)
    print(f"\n{note}\nWritten to {figures_file}")


if __name__ == "__main__":
    main()
