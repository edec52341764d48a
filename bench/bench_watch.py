#!/usr/bin/env python3
"""Watch benchmark: rounds of velthorn-cli watch over 1, 64 and 1,000 threads of the local forum
server (one forum, asked --per-host 4 requests at a time as by default, and every thread side
by side with --per-host N; a first round with --state that reports every post and a second that
finds nothing new), a round of 1,000 threads over kept connections beside the figure from
before they were kept, then the state file of 1k to 100k threads saved and loaded by the watcher's
own code (watch_state_bench); the pages that once exhausted it, a 10 MB cell, a page
marker of 99,999,999 pages and one of 100 MB; and a page of a million posts in each format
(peak memory against the page's size), with JSON against tab-separated lines on 200,000. Prints wall time (best of several runs) and peak resident memory,
then each target and whether it is met. Measured, not asserted."""

import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.request

RUNS = 3
THREADS = [1, 64, 1000]
STATE_ENTRIES = [1_000, 10_000, 60_000, 100_000]
MB = 1_000_000


def run_once(command):
    """(wall seconds, peak resident bytes, exit status) of one run. The peak is the child's
    own: getrusage's carries over the peak of the process it was started from (this one), so
    the child's own high-water mark is read from its /proc entry just before it is reaped."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while True:
        try:
            with open("/proc/%d/status" % process.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) * 1024)
        except OSError:
            pass
        waited, status, _ = os.wait4(process.pid, os.WNOHANG)
        if waited != 0:
            return time.perf_counter() - start, peak, os.waitstatus_to_exitcode(status)
        time.sleep(0.002)


def best_of(command, expected_status, prepare=None):
    best, peak = None, 0
    for _ in range(RUNS):
        if prepare:
            prepare()
        elapsed, resident, status = run_once(command)
        if status != expected_status:
            sys.exit("benchmark: %s... ended with %d, not %d" % (" ".join(command[:6]), status, expected_status))
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, resident)
    return best, peak


def rounds(cli, port, scratch):
    print("%-8s %-34s %10s %10s" % ("threads", "round", "seconds", "peak MB"))
    results = {}
    for count in THREADS:
        urls = []
        for index in range(count):
            urls += ["--url", "http://127.0.0.1:%d/watch/thread-%d-1.html" % (port, 700_000 + index)]
        state = os.path.join(scratch, "state-%d.json" % count)

        def fresh():
            for leftover in (state, state + ".lock"):
                if os.path.exists(leftover):
                    os.remove(leftover)

        # The least delay between requests to one forum would make the round a matter of the
        # delay alone: measured without it.
        base = [cli, "watch", "--format", "tsv", "--max-time", "600", "--delay", "0"]
        cases = [
            ("one forum, --per-host 4", base + urls, 0, None),
            ("one forum, --per-host %d" % count, base + ["--per-host", str(count)] + urls, 0, None),
            ("--state, first round (all new)", base + ["--state", state] + urls, 0, fresh),
            ("--state, next round (nothing new)", base + ["--state", state] + urls, 3, None),
        ]
        for name, command, status, prepare in cases:
            seconds, peak = best_of(command, status, prepare)
            results[(count, name)] = (seconds, peak)
            print("%-8d %-34s %10.3f %10.1f" % (count, name, seconds, peak / MB))
    return results


# A round of 1,000 threads of one forum before its connections were kept (one for each
# request, HTTP/1.0 for the first pages): as docs/testing.md had it.
BEFORE_KEPT_CONNECTIONS = {"seconds": 1.1, "peak MB": 22.0, "connections": 2000}


def kept_connections(cli, port, scratch):
    """A round of 1,000 threads of one forum, --per-host 4, with the connections the forum
    accepted; then the next round with --state, which asks each thread's known last page alone."""
    def accepted():
        counts = json.loads(urllib.request.urlopen("http://127.0.0.1:%d/watch/connections?reset=1" % port).read())
        return counts.get(str(port), 0) - 1  # the request that asked came on one of its own

    urls = []
    for index in range(1000):
        urls += ["--url", "http://127.0.0.1:%d/watch/thread-%d-1.html" % (port, 900_000 + index)]
    state = os.path.join(scratch, "kept.json")
    base = [cli, "watch", "--format", "tsv", "--max-time", "600", "--delay", "0", "--per-host", "4"]
    print()
    print("%-44s %10s %10s %12s" % ("1,000 threads, one forum, --per-host 4", "seconds", "peak MB", "connections"))
    before = BEFORE_KEPT_CONNECTIONS
    print("%-44s %10.3f %10.1f %12d" % ("before kept connections", before["seconds"], before["peak MB"],
                                         before["connections"]))
    results = {}
    for name, command, status in [("kept connections", base + urls, 0),
                                  ("kept connections, --state, first round", base + ["--state", state] + urls, 0),
                                  ("kept connections, --state, nothing new", base + ["--state", state] + urls, 3)]:
        accepted()
        seconds, peak, exit_status = run_once(command)
        if exit_status != status:
            sys.exit("benchmark: %s ended with %d, not %d" % (name, exit_status, status))
        results[name] = (seconds, peak, accepted())
        print("%-44s %10.3f %10.1f %12d" % (name, seconds, peak / MB, results[name][2]))
    return results


def hostile_pages(cli, port, scratch):
    """What a page that once exhausted watch costs now: a 10 MB cell (the table padded every row
    to it) and a page marker of 99,999,999 pages after a saved state (all of them were held)."""
    def watched(thread, settings):
        urllib.request.urlopen("http://127.0.0.1:%d/watch/set/%d?%s" % (port, thread, settings)).read()
        return "http://127.0.0.1:%d/watch/thread-%d-1.html" % (port, thread)

    print()
    print("%-44s %10s %10s" % ("page", "seconds", "peak MB"))
    results = {}
    url = watched(800_001, "pages=1&posts=2&cell=10000000")
    for output in ("table", "tsv", "json"):
        seconds, peak = best_of([cli, "watch", "--delay", "0", "--format", output, "--url", url], 0)
        results["10 MB cell, " + output] = (seconds, peak)
    # The same page saved, through posts: what the extraction alone costs.
    saved = os.path.join(scratch, "cell.html")
    with open(saved, "wb") as page:
        page.write(urllib.request.urlopen(url).read())
    results["the same page through posts"] = best_of([cli, "posts", saved], 0)
    state = os.path.join(scratch, "huge-marker.json")
    url = watched(800_002, "pages=1&posts=2")
    subprocess.run([cli, "watch", "--delay", "0", "--state", state, "--url", url], check=True,
                   stdout=subprocess.DEVNULL)
    watched(800_002, "pages=1&posts=2&marker=99999999")
    results["marker of 99,999,999 pages after a state"] = best_of(
        [cli, "watch", "--delay", "0", "--state", state, "--url", url], 1)
    # A first page of 100 MB that is all page marker (it was made into an address: 16 times
    # the page).
    url = watched(800_003, "pages=1&posts=2&marker_digits=%d" % (100 * MB))
    results["a 100 MB page marker"] = best_of([cli, "watch", "--delay", "0", "--url", url], 1)
    for name, (seconds, peak) in results.items():
        print("%-44s %10.3f %10.1f" % (name, seconds, peak / MB))
    return results


def large_pages(cli, port):
    """watch on a page of 1,000,000 posts (about 178 MB) in each format, its peak against the
    page's size; and JSON against tab-separated lines on 200,000 posts."""
    def watched(thread, settings):
        urllib.request.urlopen("http://127.0.0.1:%d/watch/set/%d?%s" % (port, thread, settings)).read()
        return "http://127.0.0.1:%d/watch/thread-%d-1.html" % (port, thread)

    print()
    print("%-44s %10s %10s %10s" % ("large page", "seconds", "peak MB", "x page"))
    results = {}
    for posts in (1_000_000, 200_000):
        url = watched(800_010 + posts // 100_000, "pages=1&posts=%d" % posts)
        with urllib.request.urlopen(url) as answer:
            size = len(answer.read())
        for output in ("tsv", "json", "table"):
            seconds, peak = best_of([cli, "watch", "--delay", "0", "--format", output, "--url", url], 0)
            name = "%d posts, %s" % (posts, output)
            results[name] = (seconds, peak, peak / size)
            print("%-44s %10.3f %10.1f %10.2f" % (name, seconds, peak / MB, peak / size))
    return results


def states(program, scratch):
    print()
    print("%-9s %10s %10s %12s %10s %12s %14s" % ("entries", "file MB", "save s", "save peak MB", "load s",
                                                "load peak MB", "load MB / file"))
    results = {}
    for entries in STATE_ENTRIES:
        path = os.path.join(scratch, "bench-state-%d.json" % entries)
        best = {}
        for step in ("save", "load"):
            for _ in range(RUNS):
                if step == "save" and os.path.exists(path):
                    os.remove(path)
                out = subprocess.run([program, step, str(entries), path], check=True, capture_output=True).stdout
                measured = json.loads(out)
                if step not in best or measured["seconds"] < best[step]["seconds"]:
                    best[step] = measured
        load = best["load"]
        grown = (load["peak_after_kb"] - load["peak_before_kb"]) * 1024
        results[entries] = (best["save"]["seconds"], load["seconds"], grown / load["bytes"])
        print("%-9d %10.1f %10.3f %12.1f %10.3f %12.1f %14.2f" % (
            entries, load["bytes"] / MB, best["save"]["seconds"], best["save"]["peak_after_kb"] * 1024 / MB,
            load["seconds"], load["peak_after_kb"] * 1024 / MB, grown / load["bytes"]))
    return results


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    cli = os.path.join(build, "src", "cli", "velthorn-cli")
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "tests", "fixtures", "forum_server.py"),
                               "--demo-only"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        port = json.loads(server.stdout.readline())["http"]
        with tempfile.TemporaryDirectory(prefix="velthorn-bench-watch-") as scratch:
            round_results = rounds(cli, port, scratch)
            kept = kept_connections(cli, port, scratch)
            hostile = hostile_pages(cli, port, scratch)
            large = large_pages(cli, port)
            state_results = states(os.path.join(build, "bench", "watch_state_bench"), scratch)
    finally:
        server.stdin.close()
        server.wait(timeout=10)

    save60k, _, _ = state_results[60_000]
    # Below 10k entries the file is smaller than the reader's own fixed needs (a 64 KiB piece).
    worst_ratio = max(ratio for entries, (_, _, ratio) in state_results.items() if entries >= 10_000)
    side_by_side = round_results[(1000, "one forum, --per-host 1000")][0]
    targets = [
        ("1,000 threads' connections, --per-host 4", "<= 8", "%d" % kept["kept connections"][2],
         kept["kept connections"][2] <= 8),
        ("60k threads' state saved", "< 2 s", "%.3f s" % save60k, save60k < 2),
        ("memory of a load of 10k+ threads", "<= 2x the file", "%.2fx" % worst_ratio, worst_ratio <= 2),
        ("a round of 1,000 threads side by side", "< 120 s (--max-time)", "%.2f s" % side_by_side,
         side_by_side < 120),
        ("a 10 MB cell in the table, against posts", "< 2x posts' peak", "%.2fx" % (
            hostile["10 MB cell, table"][1] / hostile["the same page through posts"][1]),
         hostile["10 MB cell, table"][1] < 2 * hostile["the same page through posts"][1]),
        ("a marker of 99,999,999 pages", "< 50 MB", "%.1f MB" % (
            hostile["marker of 99,999,999 pages after a state"][1] / MB),
         hostile["marker of 99,999,999 pages after a state"][1] < 50 * MB),
        ("a 100 MB page marker", "< 5x the page", "%.1fx" % (hostile["a 100 MB page marker"][1] / (100 * MB)),
         hostile["a 100 MB page marker"][1] < 5 * 100 * MB),
        ("a page of 1,000,000 posts, tsv", "about 3.5x the page", "%.2fx" % large["1000000 posts, tsv"][2],
         large["1000000 posts, tsv"][2] <= 3.5),
        ("JSON against tsv on 200,000 posts", "within 3x", "%.2fx" % (
            large["200000 posts, json"][0] / large["200000 posts, tsv"][0]),
         large["200000 posts, json"][0] <= 3 * large["200000 posts, tsv"][0]),
    ]
    print()
    print("%-44s %-22s %-10s %s" % ("target", "wanted", "measured", "met"))
    for name, wanted, measured, met in targets:
        print("%-44s %-22s %-10s %s" % (name, wanted, measured, "yes" if met else "NO"))


if __name__ == "__main__":
    main()
