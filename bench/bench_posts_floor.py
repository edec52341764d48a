#!/usr/bin/env python3
"""velthorn-cli posts against the team's floor, paired: every round runs each contender once
on a page (in an order that turns from round to round), the table gives medians of the times
and of the ratios of the same round. The rows of every run must be those of the floor on one
thread, byte for byte. Then the rows of the command line on one thread and on all cores are
compared on pages with long lines of markup.

Arguments: BUILD HERE PAGE_2MB PAGE_20MB PAGE_200MB -- MINIFIED_PAGE..."""
import os
import statistics
import subprocess
import sys
import time

# Rounds per page, and the rounds of them in which Python's re runs too (seconds per run).
ROUNDS = {"2 MB": 11, "20 MB": 7, "200 MB": 5}
PYTHON_ROUNDS = {"2 MB": 3, "20 MB": 3, "200 MB": 1}


def cores():
    return len(os.sched_getaffinity(0))


def run(command):
    """Seconds, standard output and peak resident memory (KiB) of one run (every core unless the
    command says otherwise)."""
    environment = dict(os.environ)
    environment.pop("VELTHORN_THREADS", None)
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench_posts_floor: {command} failed with {os.waitstatus_to_exitcode(status)}")
    return seconds, output, usage.ru_maxrss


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
    contenders = {
        "velthorn-cli posts, 1 thread": lambda page: [cli, "posts", "--threads", "1", page],
        f"velthorn-cli posts, {n} threads": lambda page: [cli, "posts", page],
    }
    if os.access(floor, os.X_OK):
        contenders["floor, 1 thread"] = lambda page: [floor, "1", page]
        contenders[f"floor, {n} threads"] = lambda page: [floor, str(n), page]
    else:
        print("bench_posts_floor: the team's floor ../shared/bench/posts_floor.c is not beside the checkout "
              "(or was not built): its rows are left out")
    python = "Python re"
    print(f"cores: {n}; load average at the start: {load()}")

    times = {}
    memory = {}
    ratios = {}
    names = list(contenders)
    for label, page in pages.items():
        reference = None
        for round_number in range(ROUNDS[label]):
            turn = names[round_number % len(names):] + names[:round_number % len(names)]
            if round_number < PYTHON_ROUNDS[label]:
                turn.append(python)
            seconds = {}
            for name in turn:
                command = [sys.executable, f"{here}/posts_python_re.py", page] if name == python else contenders[name](page)
                seconds[name], output, rss = run(command)
                times.setdefault((name, label), []).append(seconds[name])
                memory[(name, label)] = min(memory.get((name, label), rss), rss)
                if reference is None:
                    reference = output
                elif output != reference:
                    sys.exit(f"bench_posts_floor: {name} gives other rows than {names[0]} on the {label} page")
            for ratio, (over, under) in paired_ratios(n).items():
                if over in seconds and under in seconds:
                    ratios.setdefault((ratio, label), []).append(seconds[over] / seconds[under])
        print(f"{label} page: {rows(reference)} rows, the same bytes from every contender")

    print(f"{'median s (peak RSS MiB)':34}" + "".join(f"{label:>20}" for label in pages))
    for name in names + [python]:
        cells = []
        for label in pages:
            if (name, label) in times:
                cells.append(f"{statistics.median(times[(name, label)]):.3f} ({memory[(name, label)] / 1024:.0f})")
            else:
                cells.append("-")
        print(f"{name:34}" + "".join(f"{cell:>20}" for cell in cells))
    print(f"{'paired ratios, median':34}" + "".join(f"{label:>20}" for label in pages))
    for ratio in paired_ratios(n):
        cells = [f"{statistics.median(ratios[(ratio, label)]):.2f}" if (ratio, label) in ratios else "-"
                 for label in pages]
        print(f"{ratio:34}" + "".join(f"{cell:>20}" for cell in cells))
    for name in names[:2]:
        small, large = (statistics.median(times[(name, label)]) for label in ("20 MB", "200 MB"))
        print(f"{name}: 200 MB / 20 MB {large / small:.1f} (linear: 10)")

    targets = [("cli 1 thread / floor 1 thread", label, 1.1) for label in pages]
    targets += [(f"cli {n} / floor {n} threads", "20 MB", 1.5), (f"cli {n} / floor {n} threads", "200 MB", 1.2)]
    if n >= 8:
        targets.append((f"cli {n} threads / floor 1 thread", "20 MB", 0.5))
    print("targets, in this run:")
    for ratio, label, target in targets:
        if (ratio, label) in ratios:
            value = statistics.median(ratios[(ratio, label)])
            print(f"  {ratio} on the {label} page: {value:.2f} (target <= {target}: {verdict(value, target)})")
    print(f"load average at the end: {load()}")

    for page in minified:
        one = run([cli, "posts", "--threads", "1", page])
        every = run([cli, "posts", page])
        if one[1] != every[1]:
            sys.exit(f"bench_posts_floor: 1 thread and {n} threads give other rows on {page}")
        print(f"{os.path.basename(page)}: {rows(one[1])} rows, the same on 1 and {n} threads "
              f"({one[0]:.3f} s, {every[0]:.3f} s)")


def rows(output):
    return output.count(b"\n")


def paired_ratios(n):
    return {
        "cli 1 thread / floor 1 thread": ("velthorn-cli posts, 1 thread", "floor, 1 thread"),
        f"cli {n} / floor {n} threads": (f"velthorn-cli posts, {n} threads", f"floor, {n} threads"),
        f"cli {n} threads / floor 1 thread": (f"velthorn-cli posts, {n} threads", "floor, 1 thread"),
    }


if __name__ == "__main__":
    main()
