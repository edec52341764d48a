#!/usr/bin/env python3
"""Pages whose long line of markup makes a backtracking search try every split: the time and
rows of velthorn-cli posts against Python's re (stopped at a time limit)."""
import subprocess
import sys
import time

TIME_LIMIT = 10.0


def run(command):
    """Seconds (None when stopped at the time limit) and the number of rows printed."""
    start = time.perf_counter()
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return None, 0
    return time.perf_counter() - start, result.stdout.count(b"\n")


def shown(seconds, rows):
    return f"{'> %.0f s (stopped)' % TIME_LIMIT if seconds is None else '%.3f s' % seconds:>18} {rows:>5}"


def main():
    build, here, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    print(f"{'page':34}{'velthorn-cli posts':>18} {'rows':>5}{'Python re':>18} {'rows':>5}")
    for page in pages:
        ours = min((run([f"{build}/src/cli/velthorn-cli", "posts", page]) for _ in range(3)),
                   key=lambda result: result[0] or TIME_LIMIT)
        python = run([sys.executable, f"{here}/posts_python_re.py", page])
        name = page.rsplit("/", 1)[-1]
        print(f"{name:34}{shown(*ours)}{shown(*python)}")


if __name__ == "__main__":
    main()
