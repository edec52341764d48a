#!/usr/bin/env python3
"""Runs the post-extraction contenders on the two pages, best of several interleaved runs
each, checks that they all give the same rows, and prints times and ratios."""
import subprocess
import sys
import time

RUNS = 5


def timed_process(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return time.perf_counter() - start, result.stdout


def main():
    build, here, large, small = sys.argv[1:5]
    contenders = {
        "velthorn-cli posts": lambda page: [f"{build}/src/cli/velthorn-cli", "posts", page],
        "PCRE2 JIT floor": lambda page: [f"{build}/bench/posts_floor", page],
        "Python re": lambda page: [sys.executable, f"{here}/posts_python_re.py", page],
        "std::regex": lambda page: [f"{build}/bench/posts_std_regex", page],
    }
    best = {}
    for page in (large, small):
        outputs = {}
        for _ in range(RUNS):
            for name, command in contenders.items():
                if name == "std::regex" and page == large and (name, page) in best:
                    continue  # seconds per run: one run of the 20 MB page is enough
                seconds, output = timed_process(command(page))
                best[(name, page)] = min(best.get((name, page), seconds), seconds)
                outputs[name] = output
            # ShowPosts in-process, best of its own runs (no process start, no output).
            line = subprocess.run([f"{build}/bench/bench_show_posts", page, "3"], stdout=subprocess.PIPE,
                                  check=True).stdout.split()
            seconds = float(line[0])
            best[("ShowPosts (list double)", page)] = min(best.get(("ShowPosts (list double)", page), seconds), seconds)
        reference = outputs["PCRE2 JIT floor"]
        for name, output in outputs.items():
            if output != reference:
                sys.exit(f"bench_posts: {name} gives other rows than the floor on {page}")
        rows = reference.count(b"\n")
        print(f"rows on the {'20 MB' if page == large else '2 MB'} page: {rows}")

    names = ["ShowPosts (list double)"] + list(contenders)
    print(f"{'':26}{'20 MB':>10}{'2 MB':>10}{'20/2':>8}")
    for name in names:
        a, b = best[(name, large)], best[(name, small)]
        print(f"{name:26}{a:10.3f}{b:10.3f}{a / b:8.1f}")
    cli = best[("velthorn-cli posts", large)]
    print(f"velthorn-cli posts on 20 MB: {best[('Python re', large)] / cli:.1f}x faster than Python re (target >= 3), "
          f"{best[('std::regex', large)] / cli:.1f}x faster than std::regex (target >= 20), "
          f"{cli / best[('PCRE2 JIT floor', large)]:.2f}x the floor (target <= 1.5), "
          f"20 MB / 2 MB {cli / best[('velthorn-cli posts', small)]:.1f} (target <= 11)")


if __name__ == "__main__":
    main()
