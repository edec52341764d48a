#!/usr/bin/env python3
"""Request benchmark: 10 MB and 100 MB bodies from the local forum server, fetched by
velthorn-cli request --body-out /dev/null (the body streamed to the file), by velthorn-cli
request with its JSON report (the page text converted and written), by request_bench
(WebRequest called directly, as the window calls it) and by curl -s -o /dev/null.
Prints wall time (best of several runs, the runs of all programs interleaved so that a busy
machine slows them alike), the 100 MB / 10 MB time ratio, throughput against curl and peak
resident memory, then each target and whether it is met."""

import json
import os
import subprocess
import sys
import time

RUNS = 9
SIZES = [10_000_000, 100_000_000]
MB = 1_000_000


def run_once(command):
    """(wall seconds, peak resident bytes) of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("benchmark: %s failed" % " ".join(command))
    return elapsed, usage.ru_maxrss * 1024


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "tests", "fixtures", "forum_server.py"),
                               "--demo-only"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    cli = os.path.join(build, "src", "cli", "velthorn-cli")
    try:
        port = json.loads(server.stdout.readline())["http"]
        programs = {
            "cli --body-out": lambda url: [cli, "request", url, "--body-out", "/dev/null", "--timeout", "60"],
            "cli report": lambda url: [cli, "request", url, "--timeout", "60"],
            "request_bench": lambda url: [os.path.join(build, "bench", "request_bench"), url],
            "curl": lambda url: ["curl", "-s", "-o", "/dev/null", url],
        }
        results = {}
        for size in SIZES:
            url = "http://127.0.0.1:%d/bytes/%d" % (port, size)
            best = {name: (None, 0) for name in programs}
            for _ in range(RUNS):
                for name, command in programs.items():
                    elapsed, peak = run_once(command(url))
                    old_time, old_peak = best[name]
                    best[name] = (elapsed if old_time is None else min(old_time, elapsed), max(old_peak, peak))
            for name in programs:
                results[(name, size)] = best[name]

        print("%-15s %9s %9s %13s %9s %13s" % ("program", "10 MB s", "100 MB s", "100/10 ratio", "vs curl",
                                               "peak MB 100"))
        for name in programs:
            small, large = results[(name, SIZES[0])], results[(name, SIZES[1])]
            print("%-15s %9.4f %9.4f %13.2f %8.2fx %13.1f" % (
                name, small[0], large[0], large[0] / small[0], results[("curl", SIZES[1])][0] / large[0],
                large[1] / MB))

        def speed(name, size):
            return results[("curl", size)][0] / results[(name, size)][0]

        streamed_peak = max(results[("cli --body-out", size)][1] for size in SIZES)
        bench_peak = results[("request_bench", SIZES[1])][1]
        targets = [
            ("--body-out throughput vs curl, 10 MB", ">= 0.80x", "%.2fx" % speed("cli --body-out", SIZES[0]),
             speed("cli --body-out", SIZES[0]) >= 0.8),
            ("--body-out throughput vs curl, 100 MB", ">= 0.80x", "%.2fx" % speed("cli --body-out", SIZES[1]),
             speed("cli --body-out", SIZES[1]) >= 0.8),
            ("--body-out peak memory, any size", "< 32 MB", "%.1f MB" % (streamed_peak / MB), streamed_peak < 32 * MB),
            ("JSON report of 100 MB", "< 0.6 s", "%.3f s" % results[("cli report", SIZES[1])][0],
             results[("cli report", SIZES[1])][0] < 0.6),
            ("in-memory path peak, 100 MB body (body + text)", "< 2.1x body", "%.2fx" % (bench_peak / SIZES[1]),
             bench_peak < 2.1 * SIZES[1]),
        ]
        for name in ("cli --body-out", "request_bench"):
            ratio = results[(name, SIZES[1])][0] / results[(name, SIZES[0])][0]
            targets.append(("%s 100 MB / 10 MB time" % name, "<= 11", "%.2f" % ratio, ratio <= 11))
        print()
        print("%-48s %-12s %-10s %s" % ("target", "wanted", "measured", "met"))
        for name, wanted, measured, met in targets:
            print("%-48s %-12s %-10s %s" % (name, wanted, measured, "yes" if met else "NO"))
    finally:
        server.stdin.close()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
