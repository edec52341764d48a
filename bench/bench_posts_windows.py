#!/usr/bin/env python3
"""Times velthorn-cli posts on Linux and velthorn-cli.exe posts under Wine on each page (best
of several interleaved runs), checks that both give the same rows byte for byte, and prints
the times beside Wine's own start-up cost and the 2 s target of a minified page."""
import subprocess
import sys
import time

RUNS = 3
TARGET_SECONDS = 2.0


def timed(command):
    """Seconds and standard output of one run; exits when the run fails."""
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"bench_posts_windows: {command} failed with {result.returncode}: {result.stderr.decode(errors='replace')}")
    return seconds, result.stdout


def windows_path(path):
    return "Z:" + path  # the POSIX root under Wine


def main():
    linux, windows, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    # What Wine takes to start a program and end it, with no page at all.
    start_up = min(timed(["wine", windows, "posts", "--help"])[0] for _ in range(RUNS))
    print(f"Wine's start and end of velthorn-cli.exe alone: {start_up:.3f} s (included below)")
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
        with open(page, "rb") as file:
            megabytes = len(file.read()) / 1e6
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
