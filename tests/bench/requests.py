"""Requests to the wineserver per program, from a server log of the benchmark
driver's runs (wineserver -d1, tools/bench-requests): for each run of
Pelvane.exe, the floor and the plain floor, the main thread's requests from
its first one to its first answer to the driver's WM_NULL (the window shown),
and from the click reaching "Apply" (the last BM_CLICK it takes) to its next
answer (the question shown). The warm-up round comes first; the figures are
the last run of each program.

usage: requests.py SERVER.log
"""
import re
import sys

NEW_PROCESS = re.compile(r'^\w+: new_process\( .*imagepath=L"([^"]*)",cmdline=L"(.*?)",title=')
NEW_PROCESS_REPLY = re.compile(r"^(\w+): new_process\(\) = 0 \{ info=\w+, pid=(\w+),")
FIRST_THREAD = re.compile(r"^(\w+): init_first_thread\(\) = 0 \{ pid=(\w+), tid=(\w+),")
REQUEST = re.compile(r"^(\w+): [a-z_]+\( ")
WM_NULL_ANSWERED = re.compile(r"^(\w+): get_message\(\) = 0 \{ win=\w+, msg=00000000,")
CLICK_TAKEN = re.compile(r"^(\w+): get_message\(\) = 0 \{ win=\w+, msg=000000f5,")


def main(path):
    with open(path, errors="replace") as log:
        lines = log.read().splitlines()
    pending = {}   # the requesting thread -> the program it is starting
    program_of_pid = {}
    for line in lines:
        started = NEW_PROCESS.match(line)
        if started:
            image, command = started.groups()
            name = image.rsplit("\\", 1)[-1]
            if name in ("Pelvane.exe", "Floor.exe"):
                pending[line.split(":", 1)[0]] = "plain floor" if command.endswith("plain") else name
            continue
        reply = NEW_PROCESS_REPLY.match(line)
        if reply and reply.group(1) in pending:
            program_of_pid[reply.group(2)] = pending.pop(reply.group(1))
    main_thread = {}
    for line in lines:
        first = FIRST_THREAD.match(line)
        if first and first.group(2) in program_of_pid:
            main_thread[first.group(3)] = program_of_pid[first.group(2)]
    counts = {}   # thread -> [to the window shown, from the click on "Apply" to the question shown]
    for line in lines:
        request = REQUEST.match(line)
        if request and request.group(1) in main_thread:
            phases = counts.setdefault(request.group(1), [0])
            if len(phases) <= 2:
                phases[-1] += 1
            continue
        answered = WM_NULL_ANSWERED.match(line)
        if answered and answered.group(1) in counts:
            counts[answered.group(1)].append(0)
            continue
        click = CLICK_TAKEN.match(line)
        if click and click.group(1) in counts and len(counts[click.group(1)]) == 2:
            counts[click.group(1)][1] = 0   # the phase starts again at each click: the last is on "Apply"
    last = {}
    for thread, phases in counts.items():
        last[main_thread[thread]] = phases
    floor = last.get("Floor.exe")
    print(f"{'program':12s} {'to the window shown':>20s} {'ratio':>6s} {'click to question':>21s} {'ratio':>6s}")
    for name in ("Pelvane.exe", "Floor.exe", "plain floor"):
        phases = last.get(name)
        if not phases or len(phases) < 3:
            print(f"{name:12s} {'incomplete run':>20s}")
            continue
        ratios = [f"{phases[i] / floor[i]:.2f}" if floor and len(floor) > 2 and floor[i] else "" for i in (0, 1)]
        print(f"{name:12s} {phases[0]:20,d} {ratios[0]:>6s} {phases[1]:21,d} {ratios[1]:>6s}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
