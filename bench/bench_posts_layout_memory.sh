#!/usr/bin/env bash
# velthorn-cli posts --layout FILE on a 16 MiB page of 1.6 million short posts: peak memory
# against twice that of match over the same page, and the time. Argument 1: the build
# directory.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python3 "$here/bench_posts_layout_memory.py" "$build"
