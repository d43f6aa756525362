"""Where "Apply"'s time goes, from a Wine relay log of the benchmark driver's
runs (WINEDEBUG=+pid,+timestamp,+relay, tools/bench-steps): for Pelvane.exe
and the floor, every call the program itself makes between the click reaching
"Apply" and the question shown and answering, with the time inside the call
and the time of the program's own code before it; means over the runs that
made the same calls (the log counts whole milliseconds: the means of many runs
tell more than one run). The relay log's own cost inflates every figure,
calls and window messages most: read the shares, not the milliseconds.

usage: steps.py RELAY.log
"""
import collections
import re
import statistics
import sys

LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]+):([0-9a-f]+):(Call|Ret) +((?:window proc|dialog proc) \S+ |\S+?)\((.*)$")
# The executable is mapped at its preferred base: its calls return below 0x01000000.
FROM_EXE = re.compile(r"ret=00[0-9a-f]{6}\s*$")


def processes(path):
    by_process = collections.defaultdict(list)
    with open(path, errors="replace") as log:
        for line in log:
            match = LINE.match(line)
            if match:
                ms, process, _, kind, name, rest = match.groups()
                by_process[process].append((float(ms) * 1000, kind, name, rest))
    return by_process


def program(events):
    """Which program a process is, by the first resource it looks up."""
    for _, kind, name, rest in events:
        if kind == "Call" and name.endswith("FindResourceW") and FROM_EXE.search(rest):
            return "pelvane" if "TfrmPelvane" in rest else "floor" if '"LOGO"' in rest else None
    return None


def apply_steps(events):
    """(step, ms) from the click on "Apply" to the question answering, or None."""
    dialog = next((i for i, e in enumerate(events) if e[1] == "Call" and e[2] == "comctl32.TaskDialogIndirect"), None)
    if dialog is None:
        return None
    clicks = [i for i in range(dialog) if events[i][1] == "Call" and "msg=BM_CLICK" in events[i][3]]
    answered = next((i for i in range(dialog, len(events)) if events[i][1] == "Call" and "msg=WM_NULL" in events[i][3]),
                    None)
    if not clicks or answered is None:
        return None
    steps = []
    previous = events[clicks[-1]][0]
    open_calls = {}
    for ms, kind, name, rest in events[clicks[-1] + 1:dialog + 1]:
        if name.startswith(("window", "dialog")) or not FROM_EXE.search(rest):
            continue
        if kind == "Call":
            argument = re.search(r'L"([^"]*)"', rest)
            label = name.split(".", 1)[1] + (f' "{argument.group(1)[-40:]}"' if argument else "")
            steps.append(("  own code", ms - previous))
            open_calls[name] = (len(steps), label, ms)
            steps.append((label, 0.0))
            previous = ms
        elif name in open_calls:
            index, label, started = open_calls.pop(name)
            steps[index] = (label, ms - started)
            previous = ms
    steps.append(("task dialog: set-up until shown and answering", events[answered][0] - events[dialog][0]))
    return steps


def main():
    runs = collections.defaultdict(list)
    for events in processes(sys.argv[1]).values():
        name = program(events)
        steps = apply_steps(events) if name else None
        if steps:
            runs[name].append(steps)
    for name in ("pelvane", "floor"):
        if not runs[name]:
            continue
        # Only runs that made the same calls line up step by step.
        shape = collections.Counter(tuple(s for s, _ in r) for r in runs[name]).most_common(1)[0][0]
        same = [r for r in runs[name] if tuple(s for s, _ in r) == shape]
        print(f"\n{name}: {len(same)} of {len(runs[name])} runs made the same calls; mean ms")
        totals = collections.Counter()
        for index, step in enumerate(shape):
            mean = statistics.fmean(r[index][1] for r in same)
            totals[step.split(" ")[0] if not step.startswith(" ") else "own code"] += mean
            if mean >= 0.1 or not step.startswith(" "):
                print(f"  {mean:7.1f}  {step}")
        print(f"  {statistics.fmean(sum(ms for _, ms in r) for r in same):7.1f}  total")
        print("  by call:", ", ".join(f"{k} {v:.1f}" for k, v in totals.most_common()))


if __name__ == "__main__":
    main()
