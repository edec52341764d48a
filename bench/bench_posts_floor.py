#!/usr/bin/env python3
"""velthorn-cli posts against the team's floor, paired: every round runs each contender once
on a page (in an order that turns from round to round), the tables give medians of the times,
the processor times and the ratios of the same round. The rows of every run must be those of
the floor on one thread, byte for byte. Then the targets: the 200 MB page on one thread and on
every core against the floor, its peak memory against its size, its one-line twin (the same
page with no line break) on every core against one thread, and the processor time of the
2 MB page on every core against one thread. Last, the command line's rows on one thread and
on all cores are compared on pages with long lines of markup.

Arguments: BUILD HERE PAGE_2MB PAGE_20MB PAGE_200MB PAGE_200MB_ONE_LINE -- MINIFIED_PAGE..."""
import os
import statistics
import subprocess
import sys
import time

# Rounds per page, and the rounds of them in which Python's re runs too (seconds per run).
ROUNDS = {"2 MB": 15, "20 MB": 9, "200 MB": 7, "200 MB, one line": 7}
PYTHON_ROUNDS = {"2 MB": 3, "20 MB": 3, "200 MB": 1, "200 MB, one line": 0}


def cores():
    return len(os.sched_getaffinity(0))


def run(command):
    """Seconds, processor seconds, standard output and peak resident memory (KiB) of one run
    (every core unless the command says otherwise)."""
    environment = dict(os.environ)
    environment.pop("VELTHORN_THREADS", None)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench_posts_floor: {command} failed with {os.waitstatus_to_exitcode(status)}")
    return seconds, usage.ru_utime + usage.ru_stime, output, usage.ru_maxrss


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def verdict(value, target):
    return f"{'met' if value <= target else 'MISSED'} by {abs(target - value):.2f}"


def main():
    build, here = sys.argv[1], sys.argv[2]
    split = sys.argv.index("--")
    pages = dict(zip(ROUNDS, sys.argv[3:split]))
    minified = sys.argv[split + 1:]
    cli = f"{build}/src/cli/velthorn-cli"
    floor = f"{build}/bench/posts_floor_team"
    n = cores()
    one, every = "velthorn-cli posts, 1 thread", f"velthorn-cli posts, {n} threads"
    floor_one, floor_every = "floor, 1 thread", f"floor, {n} threads"
    contenders = {
        one: lambda page: [cli, "posts", "--threads", "1", page],
        every: lambda page: [cli, "posts", page],
    }
    if os.access(floor, os.X_OK):
        contenders[floor_one] = lambda page: [floor, "1", page]
        contenders[floor_every] = lambda page: [floor, str(n), page]
    else:
        print("bench_posts_floor: the team's floor ../shared/bench/posts_floor.c is not beside the checkout "
              "(or was not built): its rows are left out")
    python = "Python re"
    print(f"cores: {n}; load average at the start: {load()}")

    times, processor, memory, ratios, sizes = {}, {}, {}, {}, {}
    names = list(contenders)
    for label, page in pages.items():
        sizes[label] = os.path.getsize(page)
        reference = None
        for round_number in range(ROUNDS[label]):
            turn = names[round_number % len(names):] + names[:round_number % len(names)]
            if round_number < PYTHON_ROUNDS[label]:
                turn.append(python)
            seconds, cpu = {}, {}
            for name in turn:
                command = [sys.executable, f"{here}/posts_python_re.py", page] if name == python else contenders[name](page)
                seconds[name], cpu[name], output, rss = run(command)
                times.setdefault((name, label), []).append(seconds[name])
                processor.setdefault((name, label), []).append(cpu[name])
                memory[(name, label)] = min(memory.get((name, label), rss), rss)
                if reference is None:
                    reference = output
                elif output != reference:
                    sys.exit(f"bench_posts_floor: {name} gives other rows than {names[0]} on the {label} page")
            for ratio, (over, under, of) in paired_ratios(n).items():
                values = seconds if of == "time" else cpu
                if over in values and under in values:
                    ratios.setdefault((ratio, label), []).append(values[over] / values[under])
        print(f"{label} page ({sizes[label] / 2**20:.0f} MiB): {rows(reference)} rows, the same bytes from every "
              "contender")

    print(f"{'median s, CPU s (peak RSS MiB)':34}" + "".join(f"{label:>26}" for label in pages))
    for name in names + [python]:
        cells = []
        for label in pages:
            if (name, label) in times:
                cells.append(f"{statistics.median(times[(name, label)]):.3f}, "
                             f"{statistics.median(processor[(name, label)]):.3f} ({memory[(name, label)] / 1024:.0f})")
            else:
                cells.append("-")
        print(f"{name:34}" + "".join(f"{cell:>26}" for cell in cells))
    print(f"{'paired ratios, median':34}" + "".join(f"{label:>26}" for label in pages))
    for ratio in paired_ratios(n):
        cells = [f"{statistics.median(ratios[(ratio, label)]):.2f}" if (ratio, label) in ratios else "-"
                 for label in pages]
        print(f"{ratio:34}" + "".join(f"{cell:>26}" for cell in cells))
    for name in (one, every):
        small, large = (statistics.median(times[(name, label)]) for label in ("20 MB", "200 MB"))
        print(f"{name}: 200 MB / 20 MB {large / small:.1f} (linear: 10)")

    print(f"targets, in this run (load average now {load()}):")
    targets = [
        (f"cli 1 / floor 1 thread", "200 MB", 1.0),
        (f"cli {n} / floor {n} threads", "200 MB", 0.7),
        (f"cli {n} / cli 1 thread", "200 MB, one line", 0.8),
        (f"cli {n} / cli 1 thread, CPU", "2 MB", 1.3),
    ]
    for ratio, label, target in targets:
        if (ratio, label) in ratios:
            value = statistics.median(ratios[(ratio, label)])
            print(f"  {ratio} on the {label} page: {value:.2f} (target <= {target}: {verdict(value, target)})")
    for name in (one, every):
        value = memory[(name, "200 MB")] * 1024 / sizes["200 MB"]
        print(f"  peak memory of {name} on the 200 MB page: {value:.2f} times the page "
              f"(target <= 1.8: {verdict(value, 1.8)})")

    for page in minified:
        single = run([cli, "posts", "--threads", "1", page])
        many = run([cli, "posts", page])
        if single[2] != many[2]:
            sys.exit(f"bench_posts_floor: 1 thread and {n} threads give other rows on {page}")
        print(f"{os.path.basename(page)}: {rows(single[2])} rows, the same on 1 and {n} threads "
              f"({single[0]:.3f} s, {many[0]:.3f} s)")


def rows(output):
    return output.count(b"\n")


def paired_ratios(n):
    """Each ratio: the contender above, the one below, and whether of wall or processor time."""
    one, every = "velthorn-cli posts, 1 thread", f"velthorn-cli posts, {n} threads"
    return {
        "cli 1 / floor 1 thread": (one, "floor, 1 thread", "time"),
        f"cli {n} / floor {n} threads": (every, f"floor, {n} threads", "time"),
        f"cli {n} threads / floor 1 thread": (every, "floor, 1 thread", "time"),
        f"cli {n} / cli 1 thread": (every, one, "time"),
        f"cli {n} / cli 1 thread, CPU": (every, one, "cpu"),
    }


if __name__ == "__main__":
    main()
