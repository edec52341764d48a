#!/usr/bin/env python3
"""Checks of the packages that want more than a shell line (standard library only).

  package_checks.py zip-entries ZIP FOLDER NAME...
      the zip holds exactly FOLDER/NAME for each NAME (and FOLDER/ itself at most), and every
      entry whose name is not ASCII is marked as UTF-8, so that unpacking on Windows keeps
      the name 配置.ini whatever the machine's code page
  package_checks.py readme-sizes README PROGRAM...
      the README's "about A and B MB" gives the programs' sizes (millions of bytes) as
      they are, rounded to the figures it writes, so that it cannot drift from them unseen
  package_checks.py watch-json FILE
      FILE is the output of velthorn-cli watch --json against the demo forum with the sample
      configuration pointed at it: both threads, at their last pages, with the posts the demo
      forum serves there
"""
import json
import pathlib
import re
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import demo_forum  # noqa: E402

UTF8_NAMES = 0x800


def fail(message: str) -> None:
    print(f"package check: {message}", file=sys.stderr)
    sys.exit(1)


def zip_entries(archive: str, folder: str, names: list[str]) -> None:
    with zipfile.ZipFile(archive) as z:
        entries = z.infolist()
        found = sorted(e.filename for e in entries if not e.filename.endswith("/"))
        expected = sorted(f"{folder}/{name}" for name in names)
        if found != expected:
            fail(f"{archive} holds {found}, expected {expected}")
        for entry in entries:
            if not entry.filename.isascii() and not entry.flag_bits & UTF8_NAMES:
                fail(f"{entry.filename!r} in {archive} is not marked as a UTF-8 name")
        if z.testzip() is not None:
            fail(f"{archive} has a damaged entry")


def readme_sizes(readme: str, programs: list[str]) -> None:
    text = pathlib.Path(readme).read_text(encoding="utf-8")
    found = re.search(r"about ([0-9.]+) and ([0-9.]+) MB", text)
    if found is None:
        fail(f"{readme} gives no sizes as 'about A and B MB'")
    for stated, program in zip(found.groups(), programs):
        decimals = len(stated.partition(".")[2])
        actual = round(pathlib.Path(program).stat().st_size / 1e6, decimals)
        if f"{actual:.{decimals}f}" != stated:
            fail(f"{readme} says {pathlib.Path(program).name} is about {stated} MB; it is {actual:.{decimals}f} MB")


def watch_json(output: str) -> None:
    report = json.loads(pathlib.Path(output).read_text(encoding="utf-8"))
    # Each thread is printed as soon as it is done.
    threads = sorted(report.get("threads", []), key=lambda t: t.get("thread"))
    if [t.get("thread") for t in threads] != [1, 2]:
        fail(f"expected threads 1 and 2, got {[t.get('thread') for t in threads]}")
    for entry, thread in zip(threads, (202, 305)):
        last = demo_forum.last_page(thread)
        if not entry["lastPageAddress"].endswith(f"/forum/thread-{thread}-{last}.html"):
            fail(f"thread {thread}: last page {entry['lastPageAddress']}, expected page {last}")
        expected = [list(post) for post in demo_forum.posts(thread, last)]
        cells = [[post["floor"], post["author"], post["text"], post["time"]] for post in entry["posts"]]
        if cells != expected:
            fail(f"thread {thread}: posts {entry['posts'][:2]}..., expected {expected[:2]}...")


def main() -> None:
    if len(sys.argv) >= 4 and sys.argv[1] == "zip-entries":
        zip_entries(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "readme-sizes":
        readme_sizes(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 3 and sys.argv[1] == "watch-json":
        watch_json(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
