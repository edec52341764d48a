#!/usr/bin/env python3
"""Writes the C++ table of HTML's named character references, and the code points that a
numeric reference to 0x80-0x9F stands for, from Python's html.entities (the WHATWG list) and
its windows-1252 codec. Run by the build: html_entity_table.py OUTPUT."""

import html.entities
import sys


def cpp_string(text):
    return '"' + "".join("\\x%02X" % byte for byte in text.encode("utf-8")) + '"'


def main():
    # One row per name, semicolon left off; `legacy` marks the names a page may also write
    # without the semicolon ("&amp", "&nbsp").
    names = {}
    for name, value in html.entities.html5.items():
        bare = name[:-1] if name.endswith(";") else name
        legacy = not name.endswith(";")
        known = names.get(bare)
        names[bare] = (value, legacy or (known is not None and known[1]))
    rows = sorted(names.items(), key=lambda item: item[0].encode("ascii"))
    lines = ["// Generated at build time by html_entity_table.py from Python's html.entities; do not edit.",
             "// {name without its semicolon, UTF-8 value, also written without the semicolon}, by name."]
    lines.append("constexpr HtmlEntityRow kHtmlEntityRows[] = {")
    for name, (value, legacy) in rows:
        lines.append('  {"%s", %s, %s},' % (name, cpp_string(value), "true" if legacy else "false"))
    lines.append("};")
    # A reference to 0x80-0x9F means the windows-1252 character of that byte, where there is one.
    lines.append("// Numeric references to 0x80-0x9F: the windows-1252 character of that byte (0: none).")
    lines.append("constexpr char32_t kWindows1252Controls[32] = {")
    row = []
    for byte in range(0x80, 0xA0):
        try:
            row.append("0x%04X" % ord(bytes([byte]).decode("cp1252")))
        except UnicodeDecodeError:
            row.append("0")
    lines.append("  " + ", ".join(row) + ",")
    lines.append("};")
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
