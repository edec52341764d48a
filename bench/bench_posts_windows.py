#!/usr/bin/env python3
"""velthorn-cli.exe posts under Wine: first the figures it is held to, in paired rounds on the
20 MB page (one thread against every core, and standard error to a pipe against standard error
to a file, the desktop process a single-threaded apartment would start given time to end before
each run), each target met or missed and by how much; then the times of velthorn-cli posts on
Linux and velthorn-cli.exe posts under Wine on each page (best of several interleaved runs),
both giving the same rows byte for byte, beside Wine's own start-up cost and the 2 s target of
a minified page.

Arguments: LINUX_PROGRAM WINDOWS_PROGRAM PAGE_20MB MINIFIED_PAGE..."""
import os
import statistics
import subprocess
import sys
import time

RUNS = 3
PAIRED_ROUNDS = 7
TARGET_SECONDS = 2.0
# A desktop process that Wine starts for a program's window or single-threaded apartment ends
# about a second after the last program that needed it.
DESKTOP_LINGERS_SECONDS = 1.5


def timed(command, stderr=subprocess.PIPE):
    """Seconds and standard output of one run; exits when the run fails."""
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=stderr)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        said = result.stderr.decode(errors="replace") if result.stderr else ""
        sys.exit(f"bench_posts_windows: {command} failed with {result.returncode}: {said}")
    return seconds, result.stdout


def windows_path(path):
    return "Z:" + path  # the POSIX root under Wine


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def verdict(value, target):
    return f"{'met' if value <= target else 'MISSED'} by {abs(target - value):.2f}"


def paired(first, second, rounds, before=None):
    """Medians of the two commands' seconds and of their ratios, in rounds whose order turns."""
    times = {0: [], 1: []}
    ratios = []
    for round_number in range(rounds):
        seconds = {}
        for which in ((0, 1) if round_number % 2 == 0 else (1, 0)):
            if before:
                before()
            seconds[which] = first() if which == 0 else second()
            times[which].append(seconds[which])
        ratios.append(seconds[1] / seconds[0])
    return statistics.median(times[0]), statistics.median(times[1]), statistics.median(ratios)


def targets(windows, page):
    print(f"targets under Wine, in paired rounds on {os.path.basename(page)} (load average {load()}):")
    where = windows_path(page)
    reference = timed(["wine", windows, "posts", "--threads", "1", where], stderr=subprocess.DEVNULL)[1]
    every_core = timed(["wine", windows, "posts", where], stderr=subprocess.DEVNULL)[1]
    if every_core != reference:
        sys.exit("bench_posts_windows: one thread and every core give other rows under Wine")
    one, every, ratio = paired(
        lambda: timed(["wine", windows, "posts", "--threads", "1", where], stderr=subprocess.DEVNULL)[0],
        lambda: timed(["wine", windows, "posts", where], stderr=subprocess.DEVNULL)[0], PAIRED_ROUNDS)
    print(f"  every core / one thread: {every:.3f} s / {one:.3f} s, paired {ratio:.2f} "
          f"(target <= 0.7: {verdict(ratio, 0.7)})")
    scratch = page + ".stderr"
    with open(scratch, "wb") as to_file:
        to_a_file, to_a_pipe, ratio = paired(
            lambda: timed(["wine", windows, "posts", where], stderr=to_file)[0],
            lambda: timed(["wine", windows, "posts", where], stderr=subprocess.PIPE)[0], PAIRED_ROUNDS,
            before=lambda: time.sleep(DESKTOP_LINGERS_SECONDS))
    os.remove(scratch)
    print(f"  standard error to a pipe / to a file: {to_a_pipe:.3f} s / {to_a_file:.3f} s, paired {ratio:.2f} "
          f"(target <= 1.3: {verdict(ratio, 1.3)})")


def main():
    linux, windows, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    # What Wine takes to start a program and end it, with no page at all.
    start_up = min(timed(["wine", windows, "posts", "--help"])[0] for _ in range(RUNS))
    print(f"Wine's start and end of velthorn-cli.exe alone: {start_up:.3f} s (included below)")
    targets(windows, pages[0])
    print(f"{'page':28}{'MB':>6}{'rows':>8}{'Linux':>10}{'Windows (Wine)':>16}  same rows  minified page under {TARGET_SECONDS:.0f} s")
    differing = []
    for page in pages:
        best_linux = best_windows = None
        for _ in range(RUNS):
            seconds, linux_rows = timed([linux, "posts", page])
            best_linux = seconds if best_linux is None else min(best_linux, seconds)
            seconds, windows_rows = timed(["wine", windows, "posts", windows_path(page)])
            best_windows = seconds if best_windows is None else min(best_windows, seconds)
        name = page.rsplit("/", 1)[-1].removesuffix(".html")
        megabytes = os.path.getsize(page) / 1e6
        same = "yes" if windows_rows == linux_rows else "NO"
        target = ""
        if name.startswith("minified"):
            target = f"{'met' if best_windows < TARGET_SECONDS else 'MISSED'} by {abs(TARGET_SECONDS - best_windows):.2f} s"
        rows = linux_rows.count(b"\n")
        print(f"{name:28}{megabytes:6.1f}{rows:8}{best_linux:9.3f}s{best_windows:15.3f}s  {same:9}  {target}", flush=True)
        if windows_rows != linux_rows:
            differing.append(name)
    if differing:
        sys.exit(f"bench_posts_windows: the rows of Windows differ from those of Linux on {', '.join(differing)}")


if __name__ == "__main__":
    main()
