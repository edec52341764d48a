#!/usr/bin/env bash
# velthorn-cli posts against the team's floor (../shared/bench/posts_floor.c, built as
# posts_floor_team) and Python re, paired, on generated GBK thread pages of 2, 20 and 200 MB
# and the 200 MB page's one-line twin (its line breaks taken out, as a minified page has
# none); then the command line's rows on one thread and on all cores compared on pages with
# long lines of markup. Argument 1: the build directory.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/generate_thread_page.py" "$work/page_2mb.html" 2000000 10000
python3 "$here/generate_thread_page.py" "$work/page_20mb.html" 20000000 100000
python3 "$here/generate_thread_page.py" "$work/page_200mb.html" 200000000 1000000
tr -d '\n' <"$work/page_200mb.html" >"$work/page_200mb_one_line.html"
minified=()
for layout in "150 ordinary after" "1000 postlike both"; do
  read -r elements kind where <<<"$layout"
  page="$work/minified_${elements}_${kind}_${where}.html"
  python3 "$here/generate_pathological_page.py" "$page" 20 "$elements" "$kind" "$where"
  minified+=("$page")
done
python3 "$here/bench_posts_floor.py" "$build" "$here" "$work/page_2mb.html" "$work/page_20mb.html" \
  "$work/page_200mb.html" "$work/page_200mb_one_line.html" -- "${minified[@]}"
