#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: a throw-away 64-bit prefix in the build folder,
# no Mono or Gecko installers, a private Xvfb display for the window tests, then CTest.
# usage: run_under_wine.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build="$(cd "$1" && pwd)"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# A display of our own, so the tests neither need nor disturb a desktop.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

rm -rf "$WINEPREFIX"
echo "test: preparing a Wine prefix in $WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
# The window's font (the default GUI font) has no Chinese glyphs of its own in Wine: let
# the system link it to the CJK font that the build machine has.
for font in SimSun "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
wineserver -w

cd "$build"
ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
