#!/usr/bin/env python3
"""Peak resident memory and time of velthorn-cli match over a subject of many short
matches, each run's JSON checked for its count; the target: under three times the subject
plus 64 MB, however many matches there are."""
import json
import os
import sys
import tempfile

from measured_run import run

SUBJECT_BYTES = 16 << 20
MATCHES = 5_000_000
MB = 1_000_000


def subject_file(folder):
    """5 million matches of \\w+ ("ab" and a space each), then spaces to 16 MiB."""
    path = os.path.join(folder, "subject.txt")
    body = b"ab " * MATCHES
    with open(path, "wb") as file:
        file.write(body + b" " * (SUBJECT_BYTES - len(body)))
    return path


def counted_matches(output_path):
    """The count the report gives at its end ("count":N,"created":true})."""
    with open(output_path, "rb") as output:
        output.seek(-200, os.SEEK_END)
        tail = output.read().decode()
    return json.loads("{" + tail[tail.rindex('"count"'):])["count"]


def main():
    build = sys.argv[1]
    cli = f"{build}/src/cli/velthorn-cli"
    target = 3 * SUBJECT_BYTES + 64 * MB
    with tempfile.TemporaryDirectory() as folder:
        subject = subject_file(folder)
        print(f"subject: {SUBJECT_BYTES / MB:.1f} MB, {MATCHES:,} matches; target: peak memory under "
              f"{target / MB:.0f} MB (3 x subject + 64 MB)")
        print(f"{'pattern':<12} {'seconds':>8} {'peak MB':>8} {'output MB':>10}  verdict")
        for pattern in ["\\w+", "(a)(b)"]:
            report = os.path.join(folder, "report.json")
            seconds, peak = run([cli, "match", pattern, subject], report, "bench_match_memory")
            count = counted_matches(report)
            if count != MATCHES:
                sys.exit(f"bench_match_memory: {count} matches, not {MATCHES}")
            verdict = "met" if peak < target else "MISSED"
            margin = abs(target - peak) / MB
            size = os.path.getsize(report) / MB
            print(f"{pattern:<12} {seconds:8.2f} {peak / MB:8.1f} {size:10.1f}  {verdict} by {margin:.1f} MB")


if __name__ == "__main__":
    main()
