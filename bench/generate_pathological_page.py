#!/usr/bin/env python3
"""Writes a thread page in code page 936 (GBK) whose posts stand beside one long line of
markup, as minified pages have: ELEMENTS elements of KIND ("ordinary": <div id=.. class=..>
with a <span>; "postlike": elements that begin as a post does) after the POSTS posts, or before
and after them with WHERE "both"."""
import sys

SEPARATOR = "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:"
ELEMENTS = {
    "ordinary": '<div id="x%d" class="nav"><span>栏目 1</span></div>',
    "postlike": '<div id="x%d" class="nav">栏目&nbsp;&nbsp;1 - b</div>',
}


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: generate_pathological_page.py OUTPUT POSTS ELEMENTS ordinary|postlike after|both")
    output, posts, elements, kind, where = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
    line = "".join(ELEMENTS[kind] % n for n in range(1, elements + 1)) + "\n"
    body = "".join('<div id="p%d" class="pi">少阳经&nbsp;&nbsp;青云子 - 紫霞门%s2024-03-05 14:07:%02d</div>\n'
                   % (n, SEPARATOR, n % 60) for n in range(1, posts + 1))
    page = "<html><body>\n" + (line if where == "both" else "") + body + line + "</body></html>\n"
    with open(output, "wb") as out:
        out.write(page.encode("gbk"))


if __name__ == "__main__":
    main()
