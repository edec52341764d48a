# Shared by the package checks (sourced): failure and skip, the demo forum on a free
# loopback port, and the sample configuration pointed at it.

# CPack (libarchive) names the packaged files in the locale's charset: without a UTF-8
# locale it cannot read 配置.ini at all.
export LC_ALL=C.UTF-8

# Exit status CTest reads as "skipped".
readonly SKIPPED=77

fail() { echo "package check: $*" >&2; exit 1; }
skip() { echo "package check skipped: $*" >&2; exit "$SKIPPED"; }
need() {
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (./run setup installs it)"; done
}

# Starts the demo forum; sets forum_base to its http://127.0.0.1:PORT/forum. The server ends
# when this script does (its standard input closes).
start_demo_forum() {
  local source_dir="$1" ready port
  coproc FORUM { exec python3 "$source_dir/tests/fixtures/forum_server.py" --demo-only; }
  read -r -t 30 ready <&"${FORUM[0]}" || fail "the demo forum did not start"
  port="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["http"])' "$ready")"
  forum_base="http://127.0.0.1:$port/forum"
}

# The sample configuration with its example addresses turned to the demo forum, bytes
# otherwise unchanged (whatever its encoding: the addresses are ASCII).
point_sample_at_forum() {
  local sample="$1" target="$2"
  mkdir -p "$(dirname "$target")"
  LC_ALL=C sed "s#http://forum\.example#$forum_base#g" "$sample" >"$target"
  grep -q "$forum_base/thread-202-1.html" "$target" || fail "the sample names no thread-202 address: $sample"
}

# No section whose name starts with .debug (what debug information would bring).
expect_no_debug_sections() {
  local objdump="$1" program="$2" sections
  sections="$("$objdump" -h "$program")" || fail "cannot read the sections of $program"
  if grep -q ' \.debug' <<<"$sections"; then fail "$program carries debug sections"; fi
}
