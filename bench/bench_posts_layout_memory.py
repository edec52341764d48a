#!/usr/bin/env python3
"""Peak resident memory and time of velthorn-cli posts with a layout file of its own over a
page of many short posts, the rows counted, beside velthorn-cli match of the layout's pattern
over the same page (what the engine's matches cost); the target: posts within twice match's
peak, however many posts the page holds (the rows are written out as they are made)."""
import os
import sys
import tempfile

from measured_run import run

PAGE_BYTES = 16 << 20
POSTS = 1_600_000
MB = 1_000_000
PATTERN = "<li>(\\w)(\\w)(\\w)</li>"


def page_file(folder):
    """1.6 million posts of ten bytes each ("<li>abc</li>"), then spaces to 16 MiB."""
    path = os.path.join(folder, "page.html")
    body = b"<li>abc</li>" * POSTS
    with open(path, "wb") as file:
        file.write(body + b" " * (PAGE_BYTES - len(body)))
    return path


def main():
    build = sys.argv[1]
    cli = f"{build}/src/cli/velthorn-cli"
    with tempfile.TemporaryDirectory() as folder:
        page = page_file(folder)
        layout = os.path.join(folder, "layout.ini")
        with open(layout, "w") as file:
            file.write(f"[posts]\npattern = {PATTERN}\n")
        rows = os.path.join(folder, "rows.tsv")
        seconds, peak = run([cli, "posts", "--layout", layout, page], rows, "bench_posts_layout_memory")
        with open(rows, "rb") as output:
            count = sum(chunk.count(b"\n") for chunk in iter(lambda: output.read(1 << 20), b""))
        if count != POSTS:
            sys.exit(f"bench_posts_layout_memory: {count} rows, not {POSTS}")
        match_seconds, match_peak = run([cli, "match", PATTERN, page], os.path.join(folder, "report.json"),
                                        "bench_posts_layout_memory")
        target = 2 * match_peak
        verdict = "met" if peak < target else "MISSED"
        print(f"page: {PAGE_BYTES / MB:.1f} MB, {POSTS:,} posts; target: posts --layout under twice the peak of "
              f"match over the same page")
        print(f"{'':16}{'seconds':>8} {'peak MB':>8}")
        print(f"{'posts --layout':16}{seconds:8.2f} {peak / MB:8.1f}  {verdict} by {abs(target - peak) / MB:.1f} MB")
        print(f"{'match':16}{match_seconds:8.2f} {match_peak / MB:8.1f}")


if __name__ == "__main__":
    main()
