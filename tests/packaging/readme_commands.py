#!/usr/bin/env python3
"""The shell commands of the README's quick start and command-line sections, one a line, for
the package check to run: every line of their ```sh blocks but those marked
"(not run: REASON)" (they install, need root, a desktop, a session of systemd or a forum on
the internet), and whole blocks whose first line is a comment so marked. A line marked
"(runs until stopped)" comes after "until-stopped<TAB>".

  readme_commands.py README.md
"""
import re
import sys

SECTIONS = ("## Quick start", "## The command line")


def commands(text: str) -> list[str]:
    found = []
    section = None
    in_block = False
    block_start = False
    for line in text.splitlines():
        if line.startswith("```"):
            in_block = not in_block and line.strip() == "```sh"
            block_start = in_block
            continue
        if block_start and line.lstrip().startswith("#") and "(not run:" in line:
            in_block = False  # the whole block
        block_start = False
        if not in_block and line.startswith("## "):
            section = line.strip()
            continue
        if in_block and section in SECTIONS and line.strip() and "(not run:" not in line:
            found.append(("until-stopped\t" if "(runs until stopped)" in line else "") + line.strip())
    return found


def main() -> None:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], encoding="utf-8") as readme:
        for command in commands(readme.read()):
            print(command)


if __name__ == "__main__":
    main()
