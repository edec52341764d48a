#!/usr/bin/env bash
# Runs every benchmark against a build directory (argument 1).
set -euo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shopt -s nullglob
for script in "$here"/bench_*.sh; do
  echo "== $(basename "$script")"
  "$script" "$build"
done
