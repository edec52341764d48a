#!/usr/bin/env python3
"""The shell commands of the README's quick start and command-line sections, one a line, for
the package check to run: every line of their ```sh blocks and the command of every line of
their ```cron blocks (what follows the five time fields), but those marked
"(not run: REASON)", and whole blocks whose first line is a comment so marked. A reason is one
or more of EXEMPTIONS, joined by ", " or " and ": a command is left out only because it cannot
run in a test (it installs, needs root, a desktop, a session of systemd, a program the project
does not install, or a forum on the internet). A line marked "(runs until stopped)" comes
after "until-stopped<TAB>".

  readme_commands.py README.md
"""
import re
import sys

SECTIONS = ("## Quick start", "## The command line")
EXEMPTIONS = (
    "installs",
    "needs root",
    "opens the window",
    "needs a desktop",
    "needs a user session of systemd",
    "needs jq",
    "runs until stopped",
    "reaches a forum on the internet",
    "needs a program the project does not install",
)
BLOCKS = ("```sh", "```cron")


def exemption_problem(line: str) -> str:
    """Why the line's "(not run: ...)" does not hold; empty when it does."""
    reason = re.search(r"\(not run: ([^)]*)\)", line)
    if reason is None:
        return "'(not run:' without its closing parenthesis"
    for part in re.split(r",? and |, ", reason.group(1)):
        if part not in EXEMPTIONS:
            return "'%s' is no reason a test cannot run it (%s)" % (part, "; ".join(EXEMPTIONS))
    return ""


def command_of(line: str, block: str) -> str:
    if block == "```cron":
        return line.split(None, 5)[5] if len(line.split(None, 5)) == 6 else ""
    return line.strip()


def commands(text: str) -> tuple[list[str], list[str]]:
    found, problems = [], []
    section = None
    block = None
    block_start = False
    for number, line in enumerate(text.splitlines(), start=1):
        if line.startswith("```"):
            block = line.strip() if block is None and line.strip() in BLOCKS else None
            block_start = block is not None
            continue
        marked = "(not run:" in line
        if marked and block is not None and section in SECTIONS and exemption_problem(line):
            problems.append("README.md:%d: %s" % (number, exemption_problem(line)))
        if block_start and line.lstrip().startswith("#") and marked:
            block = None  # the whole block
        block_start = False
        if block is None and line.startswith("## "):
            section = line.strip()
            continue
        if block is None or section not in SECTIONS or marked or not line.strip():
            continue
        if line.lstrip().startswith("#"):
            continue
        command = command_of(line, block)
        if not command:
            problems.append("README.md:%d: a cron line without a command" % number)
            continue
        found.append(("until-stopped\t" if "(runs until stopped)" in line else "") + command)
    return found, problems


def main() -> None:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], encoding="utf-8") as readme:
        found, problems = commands(readme.read())
    if problems:
        print("\n".join(problems), file=sys.stderr)
        sys.exit(1)
    for command in found:
        print(command)


if __name__ == "__main__":
    main()
