#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: a throw-away 64-bit prefix in the build folder,
# no Mono or Gecko installers, a private Xvfb display for the window tests, then CTest.
# usage: run_under_wine.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build="$(cd "$1" && pwd)"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Wine names files on the POSIX side in the locale's charset: without a UTF-8 locale no
# Chinese file name (配置.ini) can exist.
export LC_ALL=C.UTF-8
export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"

xvfb_pid=""
forum_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  # Closing its standard input asks the forum server to end; the signal is the fallback.
  if [ -n "$forum_pid" ]; then
    eval "exec ${FORUM[1]}>&-" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$forum_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  for pid in "$forum_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
}
trap cleanup EXIT

# A display of our own, so the tests neither need nor disturb a desktop. Xvfb takes the first
# free display number itself and writes it once it listens: a number looked for here first
# could be taken by another checkout's test run in between, both runs then sharing one
# display that the first to finish takes away.
display_file="$build/xvfb-display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
if [ ! -s "$display_file" ]; then
  echo "test: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$display_file")"

rm -rf "$WINEPREFIX"
echo "test: preparing a Wine prefix in $WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
# The window's font (the default GUI font) has no Chinese glyphs of its own in Wine: let
# Wine take the CJK font that the build machine has in its place.
for font in SimSun "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
# No window manager runs on the private display: Wine draws the frames and title bars itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

# The local forum server for the HTTP and window tests: a Windows program cannot start the
# POSIX python3 itself, so it is started here and its ready line handed over. It stops by
# itself when its standard input closes.
coproc FORUM { exec python3 "$here/../fixtures/forum_server.py"; }
forum_pid=$FORUM_PID
if ! read -r -t 30 ready <&"${FORUM[0]}"; then
  echo "test: the local forum server did not start" >&2
  exit 1
fi
port="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["http"])' "$ready")"
# The system's HTTPS stacks (WinHTTP, WinINet) verify the server against the machine's root
# store: the server's test CA goes there, in this throw-away prefix only.
ca="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["ca"])' "$ready")"
if ! wine "$build/tests/windows/trust_test_ca.exe" "Z:$ca" >/dev/null; then
  echo "test: the test CA could not be trusted in the Wine prefix" >&2
  exit 1
fi
export VELTHORN_FORUM_SERVER="$ready"
export VELTHORN_DEMO_FORUM="http://127.0.0.1:$port/forum"
export VELTHORN_ARTIFACTS="$build/artifacts"
rm -rf "$VELTHORN_ARTIFACTS"

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 "$@" || status=$?
# The window test's picture, kept as PNG.
for picture in "$VELTHORN_ARTIFACTS"/*.bmp; do
  [ -e "$picture" ] || continue
  convert "$picture" "${picture%.bmp}.png" && rm -f "$picture" && echo "test: window picture: ${picture%.bmp}.png"
done
exit "$status"
