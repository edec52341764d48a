#!/usr/bin/env bash
# Watch benchmark against a build directory (argument 1): see bench_watch.py.
set -euo pipefail
exec python3 "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/bench_watch.py" "$1"
