#!/usr/bin/env python3
"""The post extraction in Python's re, as a baseline: decode the page as cp936, run the post
pattern with "." as [^\\n\\r\\u2028\\u2029] and letter case ignored, write the rows."""
import re
import sys

DOT = "[^\n\r\u2028\u2029]"
PATTERN = ('<div id=".*?" class=".*?">(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; '
           '自动取数时间:(.*?)</div>').replace(".", DOT)  # the pattern's only dots are those of ".*?"


def main():
    with open(sys.argv[1], "rb") as page_file:
        page = page_file.read().decode("cp936", errors="replace")
    pattern = re.compile(PATTERN, re.IGNORECASE)
    rows = ["\t".join(match.groups()) for match in pattern.finditer(page)]
    sys.stdout.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
