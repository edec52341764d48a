"""Writes every cell the demo forum's pages list, column by column, as a C++ table.

usage: write_demo_cells.py OUTPUT  (the window tests check that each fits its column)
"""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "fixtures"))
import demo_forum  # noqa: E402

columns = [set(), set(), set(), set()]
for thread, (_, pages, _) in demo_forum.THREADS.items():
    for page in range(1, pages + 1):
        for post in demo_forum.posts(thread, page):
            for column, cell in enumerate(post):
                columns[column].add(cell)

lines = ["// Made by tests/app/write_demo_cells.py from tests/fixtures/demo_forum.py.", "struct DemoCell {",
         "  int Column;", "  const char* Utf8;", "};", "const DemoCell kDemoCells[] = {"]
for column, cells in enumerate(columns):
    for cell in sorted(cells):
        lines.append(f"    {{{column}, {json.dumps(cell, ensure_ascii=False)}}},")
lines.append("};")
Path(sys.argv[1]).write_text("\n".join(lines) + "\n", encoding="utf-8")
