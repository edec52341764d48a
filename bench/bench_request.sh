#!/usr/bin/env bash
# Request benchmark against a build directory (argument 1): see bench_request.py.
set -euo pipefail
exec python3 "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/bench_request.py" "$1"
