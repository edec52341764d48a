"""One run of a program for the memory benchmarks: its seconds and peak resident memory."""
import os
import subprocess
import sys
import time


def run(command, output_path, who):
    """Seconds and peak resident memory (bytes) of one run, its output written to a file (so
    that this process stays small: a child's peak counts what it shared with its parent
    before it started the program). A failed run ends the benchmark `who`."""
    start = time.perf_counter()
    with open(output_path, "wb") as output:
        process = subprocess.Popen(command, stdout=output, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{who}: {command} failed")
    return seconds, usage.ru_maxrss * 1024
