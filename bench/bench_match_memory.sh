#!/usr/bin/env bash
# velthorn-cli match on a 16 MiB subject of 5 million matches: peak memory against the
# target of three times the subject plus 64 MB, and the time. Argument 1: the build directory.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python3 "$here/bench_match_memory.py" "$build"
