#!/usr/bin/env python3
"""Request benchmark: 10 MB and 100 MB bodies from the local forum server, fetched by
velthorn-cli request --body-out /dev/null, by request_bench (WebRequest called directly) and by
curl -s -o /dev/null. Prints wall time (best of several runs), the 100 MB / 10 MB time ratio,
throughput against curl, and the peak resident memory of our two programs against the body."""

import json
import os
import subprocess
import sys
import time

RUNS = 7
SIZES = [10_000_000, 100_000_000]


def measure(command):
    """(best wall seconds, largest peak resident bytes) over RUNS runs."""
    best, peak = None, 0
    for _ in range(RUNS):
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("benchmark: %s failed" % " ".join(command))
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, usage.ru_maxrss * 1024)
    return best, peak


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "tests", "fixtures", "forum_server.py"),
                               "--demo-only"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        port = json.loads(server.stdout.readline())["http"]
        programs = {
            "velthorn-cli": lambda url: [os.path.join(build, "src", "cli", "velthorn-cli"), "request", url,
                                         "--body-out", "/dev/null", "--timeout", "60"],
            "request_bench": lambda url: [os.path.join(build, "bench", "request_bench"), url],
            "curl": lambda url: ["curl", "-s", "-o", "/dev/null", url],
        }
        results = {}
        for size in SIZES:
            url = "http://127.0.0.1:%d/bytes/%d" % (port, size)
            for name, command in programs.items():
                results[(name, size)] = measure(command(url))
        print("%-14s %10s %10s %12s %10s %12s" % ("program", "10 MB s", "100 MB s", "100/10 ratio",
                                                  "vs curl", "peak/body"))
        for name in programs:
            small, large = results[(name, SIZES[0])], results[(name, SIZES[1])]
            speed = results[("curl", SIZES[1])][0] / large[0]
            print("%-14s %10.4f %10.4f %12.2f %9.2fx %12.2f" % (name, small[0], large[0], large[0] / small[0],
                                                              speed, large[1] / SIZES[1]))
        print("targets: throughput >= 0.5x curl, ratio <= 11, peak memory <= 3.5x the body (our programs)")
    finally:
        server.stdin.close()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
