#!/usr/bin/env python3
"""Makes a manual page from its scdoc source: lines of the form

  %help PROGRAM [COMMAND] BLOCK%    the block (Options, Arguments, Environment) of the help
                                    that PROGRAM [COMMAND] --help prints, as a list
  %markdown FILE%                   a page of docs/ (headings, paragraphs, tables, code)

are replaced by what they name, so that an option is described where the program describes
it and a file format where docs/ does; scdoc then makes the page, compressed as Debian keeps
manual pages (no time stamp in the file).

  make_manual_page.py --scdoc SCDOC --source PAGE.scd --output PAGE.N.gz
                      [--program NAME=PATH]... [--root DIR]
"""
import argparse
import gzip
import os
import re
import subprocess
import sys


def escaped(text: str) -> str:
    """Text that scdoc shows as it is: its markup characters taken literally."""
    return re.sub(r"([\\*_])", r"\\\1", text)


def literal(text: str) -> str:
    """Words to be typed as they stand (an option, a file name, a value): in bold."""
    return "*" + escaped(text) + "*"


# --- the help's blocks --------------------------------------------------------------------

def help_entries(help_text: str, block: str) -> list[tuple[str, str]]:
    """The (name, description) entries of one block of a help text ("Options:" and the lines
    under it up to the next empty line): an entry begins two spaces in, its description
    follows after two spaces or on the lines further in."""
    lines = help_text.splitlines()
    try:
        start = lines.index(block + ":") + 1
    except ValueError:
        sys.exit("make_manual_page: the help has no block '%s:'" % block)
    entries: list[tuple[str, list[str]]] = []
    for line in lines[start:]:
        if not line.strip():
            break
        if re.match(r"^  \S", line):
            name, _, description = line[2:].partition("  ")
            entries.append((name.strip(), [description.strip()] if description.strip() else []))
        elif entries:
            entries[-1][1].append(line.strip())
    return [(name, " ".join(words)) for name, words in entries]


def entry_head(name: str) -> str:
    """"-h, --help" and "--state FILE" as a manual shows them: the options in bold, what
    stands for a value underlined."""
    parts = []
    for alternative in name.split(", "):
        words = alternative.split(" ", 1)
        if words[0].startswith("-"):
            parts.append(literal(words[0]) + ("" if len(words) == 1 else " _" + escaped(words[1]) + "_"))
        else:
            parts.append(literal(alternative) if alternative.isupper() else "_" + escaped(alternative) + "_")
    return ", ".join(parts)


def help_block(programs: dict[str, str], words: list[str]) -> str:
    program, block, command = words[0], words[-1], words[1:-1]
    if program not in programs:
        sys.exit("make_manual_page: no path given for the program %s" % program)
    help_text = subprocess.run([programs[program], *command, "--help"], check=True, capture_output=True,
                               text=True, encoding="utf-8").stdout
    out = []
    for name, description in help_entries(help_text, block):
        out.append(entry_head(name))
        out.append("\t" + escaped(description))
        out.append("")
    return "\n".join(out)


# --- docs/ pages in Markdown ----------------------------------------------------------------

def inline(text: str) -> str:
    """A Markdown line's inline marks as scdoc's: `code` and **strong** in bold."""
    out = []
    for piece in re.split(r"(`[^`]+`|\*\*[^*]+\*\*)", text):
        if piece.startswith("`") and piece.endswith("`") and len(piece) > 1:
            out.append(literal(piece[1:-1]))
        elif piece.startswith("**") and piece.endswith("**") and len(piece) > 3:
            out.append(literal(piece[2:-2]))
        else:
            out.append(escaped(piece))
    return "".join(out)


def table_cells(line: str) -> list[str]:
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def table(rows: list[list[str]]) -> list[str]:
    """A table as a list: each row's first cell as the term, its other cells under it (named
    by their column's heading where there are more than one)."""
    heading, body = rows[0], rows[1:]
    out = []
    for row in body:
        out.append(inline(row[0]))
        rest = row[1:]
        if len(rest) == 1:
            out.append("\t" + inline(rest[0]))
        else:
            for title, cell in zip(heading[1:], rest):
                out.append("\t" + inline(title) + ": " + inline(cell))
                out.append("")
        out.append("")
    return out


def markdown(path: str, level_shift: int = 1) -> str:
    """A page of docs/ in scdoc: its title left out (the manual page has its own), its headings
    one level up, tables as lists, code blocks as they stand."""
    with open(path, encoding="utf-8") as page:
        lines = page.read().splitlines()
    out: list[str] = []
    rows: list[list[str]] = []
    code = False
    paragraph: list[str] = []

    def end_paragraph():
        if paragraph:
            out.extend(inline(line) for line in paragraph)
            out.append("")
            paragraph.clear()

    def end_table():
        if rows:
            out.extend(table(rows))
            rows.clear()

    for line in lines:
        if line.startswith("```"):
            end_paragraph()
            end_table()
            out.append("```")
            if code:
                out.append("")
            code = not code
            continue
        if code:
            out.append(line)
            continue
        if line.startswith("|"):
            end_paragraph()
            if not re.match(r"^\|[\s:|-]+\|$", line.strip()):
                rows.append(table_cells(line))
            continue
        end_table()
        heading = re.match(r"^(#+) (.*)$", line)
        if heading:
            end_paragraph()
            level = len(heading.group(1)) - level_shift
            title = escaped(heading.group(2).replace("`", ""))
            if level == 1:
                out.extend(["# " + title.upper(), ""])
            elif level > 1:
                out.extend(["## " + title, ""])
            continue
        if not line.strip():
            end_paragraph()
            continue
        paragraph.append(line)
    end_paragraph()
    end_table()
    return "\n".join(out)


# --- the page -----------------------------------------------------------------------------

def main() -> None:
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("--scdoc", required=True)
    arguments.add_argument("--source", required=True)
    arguments.add_argument("--output", required=True)
    arguments.add_argument("--program", action="append", default=[])
    arguments.add_argument("--root", default=".", help="the folder %markdown% paths are taken from")
    options = arguments.parse_args()
    programs = dict(program.split("=", 1) for program in options.program)
    with open(options.source, encoding="utf-8") as source:
        lines = source.read().splitlines()
    page = []
    for line in lines:
        directive = re.match(r"^%(help|markdown) ([^%]+)%$", line)
        if directive is None:
            page.append(line)
        elif directive.group(1) == "help":
            page.append(help_block(programs, directive.group(2).split()))
        else:
            page.append(markdown(os.path.join(options.root, directive.group(2).strip())))
    made = subprocess.run([options.scdoc], input="\n".join(page) + "\n", capture_output=True, text=True,
                          encoding="utf-8")
    if made.returncode != 0:
        sys.exit("make_manual_page: scdoc refused %s: %s" % (options.source, made.stderr.strip()))
    with open(options.output, "wb") as output:
        with gzip.GzipFile(filename="", mode="wb", fileobj=output, mtime=0, compresslevel=9) as compressed:
            compressed.write(made.stdout.encode("utf-8"))


if __name__ == "__main__":
    main()
