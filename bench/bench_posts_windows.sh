#!/usr/bin/env bash
# velthorn-cli.exe posts under Wine: its targets on the 20 MB page (every core against one
# thread, standard error to a pipe against a file), then beside velthorn-cli posts on Linux:
# the 20 MB page of 100k posts and minified pages (20 posts beside lines of 150 and 300
# ordinary elements, and a page all on one line). Wine's vbscript.dll is disabled: the Windows program runs our own
# engine. Argument 1: the Linux build directory; the Windows build lies beside it
# (build/windows, whose velthorn-cli.exe ./run bench builds).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
windows="$(dirname "$build")/windows"
program="$windows/src/cli/velthorn-cli.exe"
if [ ! -f "$program" ]; then
  echo "bench_posts_windows: no $program (./run build --windows makes it)"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/generate_thread_page.py" "$work/page_20mb_100k_posts.html" 20000000 100000
python3 "$here/generate_pathological_page.py" "$work/minified_150_ordinary.html" 20 150 ordinary both
python3 "$here/generate_pathological_page.py" "$work/minified_300_ordinary.html" 20 300 ordinary both
tr -d '\n' <"$work/minified_300_ordinary.html" >"$work/minified_300_one_line.html"

# A prefix of its own, kept between runs (making one takes several seconds).
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEARCH=win64 WINEPREFIX="$windows/bench-wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml,vbscript=d"
# Making the prefix leaves its Wine server running for a while: wait for it to end, or the
# server started below finds it there and refuses to start.
if [ ! -d "$WINEPREFIX" ]; then
  wine wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# One Wine server for all runs, as a Windows machine has its system running: each run then
# pays for starting the program, not for starting Wine. One left by an interrupted run serves
# as well.
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
wineserver -p 2>/dev/null || true
wine cmd /c exit >/dev/null 2>&1 || true
python3 "$here/bench_posts_windows.py" "$build/src/cli/velthorn-cli" "$program" \
  "$work/page_20mb_100k_posts.html" "$work/minified_150_ordinary.html" "$work/minified_300_ordinary.html" \
  "$work/minified_300_one_line.html"
