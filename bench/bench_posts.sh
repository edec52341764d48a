#!/usr/bin/env bash
# Post extraction, page bytes to rows, on generated GBK thread pages of 20 MB (100k posts)
# and 2 MB (10k posts): ShowPosts, velthorn-cli posts, Python re, std::regex and a bare
# PCRE2 JIT floor; then pages of 20 posts beside one long line of markup, ours against
# Python re. Argument 1: the build directory.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/generate_thread_page.py" "$work/page_20mb.html" 20000000 100000
python3 "$here/generate_thread_page.py" "$work/page_2mb.html" 2000000 10000
python3 "$here/bench_posts.py" "$build" "$here" "$work/page_20mb.html" "$work/page_2mb.html"
pages=()
for layout in "150 ordinary after" "300 ordinary after" "300 ordinary both" "1000 postlike after" "3000 postlike both"; do
  read -r elements kind where <<<"$layout"
  page="$work/20_posts_${elements}_${kind}_${where}.html"
  python3 "$here/generate_pathological_page.py" "$page" 20 "$elements" "$kind" "$where"
  pages+=("$page")
done
python3 "$here/bench_posts_pathological.py" "$build" "$here" "${pages[@]}"
