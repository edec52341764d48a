#!/usr/bin/env python3
"""Runs the post-extraction contenders on the two pages, best of several interleaved runs
each, checks that they all give the same rows, and prints times, peak memory, ratios and the
targets met or missed."""
import os
import subprocess
import sys
import time

RUNS = 5


def timed_process(command):
    """Seconds, standard output and peak resident memory (KiB) of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"bench_posts: {command} failed with {process.returncode}")
    return seconds, output, usage.ru_maxrss


def verdict(value, target, smaller_is_better):
    met = value <= target if smaller_is_better else value >= target
    margin = (target - value) if smaller_is_better else (value - target)
    return f"{'met' if met else 'MISSED'} by {abs(margin):.2f}"


def main():
    build, here, large, small = sys.argv[1:5]
    contenders = {
        "velthorn-cli posts": lambda page: [f"{build}/src/cli/velthorn-cli", "posts", page],
        "PCRE2 JIT floor": lambda page: [f"{build}/bench/posts_floor", page],
        "Python re": lambda page: [sys.executable, f"{here}/posts_python_re.py", page],
        "std::regex": lambda page: [f"{build}/bench/posts_std_regex", page],
    }
    best = {}
    memory = {}
    for page in (large, small):
        outputs = {}
        for _ in range(RUNS):
            for name, command in contenders.items():
                if name == "std::regex" and page == large and (name, page) in best:
                    continue  # seconds per run: one run of the 20 MB page is enough
                seconds, output, rss = timed_process(command(page))
                best[(name, page)] = min(best.get((name, page), seconds), seconds)
                memory[(name, page)] = min(memory.get((name, page), rss), rss)
                outputs[name] = output
            # ShowPosts in-process, best of its own runs (no process start, no output).
            line = subprocess.run([f"{build}/bench/bench_show_posts", page, "3"], stdout=subprocess.PIPE,
                                  check=True).stdout.split()
            seconds = float(line[0])
            best[("ShowPosts (list double)", page)] = min(best.get(("ShowPosts (list double)", page), seconds), seconds)
            best[("linear searches", page)] = int(line[2])
        reference = outputs["PCRE2 JIT floor"]
        for name, output in outputs.items():
            if output != reference:
                sys.exit(f"bench_posts: {name} gives other rows than the floor on {page}")
        rows = reference.count(b"\n")
        print(f"rows on the {'20 MB' if page == large else '2 MB'} page: {rows}; searches ShowPosts handed to the "
              f"linear engine: {best[('linear searches', page)]}")

    names = ["ShowPosts (list double)"] + list(contenders)
    print(f"{'':26}{'20 MB s':>10}{'2 MB s':>10}{'20/2':>8}{'peak RSS 20 MB':>17}")
    for name in names:
        a, b = best[(name, large)], best[(name, small)]
        rss = f"{memory[(name, large)] / 1024:.1f} MiB" if (name, large) in memory else "-"
        print(f"{name:26}{a:10.3f}{b:10.3f}{a / b:8.1f}{rss:>17}")
    cli = best[("velthorn-cli posts", large)]
    floor = best[("PCRE2 JIT floor", large)]
    python = best[("Python re", large)] / cli
    scaling = cli / best[("velthorn-cli posts", small)]
    memory_ratio = memory[("velthorn-cli posts", large)] / memory[("PCRE2 JIT floor", large)]
    print("targets for velthorn-cli posts on the 20 MB page, in this run:")
    print(f"  {cli / floor:.2f}x the floor (target <= 1.2: {verdict(cli / floor, 1.2, True)})")
    print(f"  {python:.1f}x faster than Python re (target >= 3: {verdict(python, 3, False)})")
    print(f"  20 MB / 2 MB {scaling:.1f} (target <= 11: {verdict(scaling, 11, True)})")
    print(f"  peak RSS {memory_ratio:.2f}x the floor's (target <= 1.6: {verdict(memory_ratio, 1.6, True)})")
    print(f"  {best[('std::regex', large)] / cli:.1f}x faster than std::regex")


if __name__ == "__main__":
    main()
