#!/usr/bin/env bash
# The Debian package: made by CPack from this build, then unpacked into a scratch root and
# used from there as an installed program is: its control fields, its files, its stripped
# binaries, the manual pages as man shows them, bash completion as bash runs it, the systemd
# units as systemd reads them, velthorn-cli posts and watch, and the window rendered
# offscreen, both reading the sample configuration from the user's configuration directory.
# usage: deb_package_test.sh BUILD_DIR SOURCE_DIR VERSION MAINTAINER
set -euo pipefail
build="$1" source_dir="$2" version="$3" maintainer="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/package_support.sh"
need cpack dpkg-deb dpkg-shlibdeps objdump python3 man bash

packages="$build/packages"
rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$build/cpack-deb.log" 2>&1 ||
  { cat "$build/cpack-deb.log" >&2; fail "cpack could not make the Debian package"; }
deb="$packages/velthorn_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls "$packages"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velthorn ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), the project's is $version"
[ "$(field Maintainer)" = "$maintainer" ] || fail "maintainer $(field Maintainer), not $maintainer"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends is '$(field Recommends)'"
depends="$(field Depends)"
for library in libqt6widgets6 libcurl4 libpcre2-16 libicu libstdc++6 fonts-wqy-microhei; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

scratch="$build/package-check/deb"
rm -rf "$scratch"
root="$scratch/root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/velthorn usr/bin/velthorn-cli usr/share/applications/velthorn.desktop \
  usr/share/icons/hicolor/16x16/apps/velthorn.png usr/share/icons/hicolor/256x256/apps/velthorn.png \
  usr/share/doc/velthorn/配置.ini usr/share/doc/velthorn/copyright usr/share/man/man1/velthorn.1.gz \
  usr/share/man/man1/velthorn-cli.1.gz usr/share/bash-completion/completions/velthorn-cli \
  usr/share/bash-completion/completions/velthorn usr/lib/systemd/user/velthorn-watch.service \
  usr/lib/systemd/user/velthorn-watch.timer usr/share/man/man5/velthorn-layout.5.gz \
  usr/share/man/man5/velthorn-watch-list.5.gz usr/share/doc/velthorn/README.md; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
for program in velthorn velthorn-cli; do
  expect_no_debug_sections objdump "$root/usr/bin/$program"
done
desktop="$root/usr/share/applications/velthorn.desktop"
for line in "Type=Application" "Exec=velthorn" "Icon=velthorn" "Terminal=false"; do
  grep -qx "$line" "$desktop" || fail "the desktop entry has no line $line"
done
python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read(8) != b"\x89PNG\r\n\x1a\n")' \
  "$root/usr/share/icons/hicolor/48x48/apps/velthorn.png" || fail "the 48x48 icon is no PNG"

copyright="$root/usr/share/doc/velthorn/copyright"
head -n 1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$" &&
  grep -qx "Upstream-Contact: $maintainer" "$copyright" || fail "the copyright file is not in Debian's format"

cli="$root/usr/bin/velthorn-cli"
"$cli" --help | grep -q "usage: velthorn-cli" || fail "velthorn-cli --help prints no usage"

# The manual pages, as man finds and shows them: every command's options are there.
manual() { MANPATH="$root/usr/share/man" man --no-hyphenation --no-justification $1 2>&1; }
cli_page="$(manual velthorn-cli)" || fail "man velthorn-cli failed: $cli_page"
for words in "velthorn-cli - the Velthorn grabber" "SYNOPSIS" "OPTIONS" "--state FILE" "--password-file FILE" \
  "--replace TEXT" "--watch-list FILE" "配置.ini" "0 posts printed, 3 nothing new" "ENVIRONMENT" "VELTHORN_CA_BUNDLE" \
  "VELTHORN_PASSWORD" "FILES" "watch.ini" "EXIT STATUS" "EXAMPLES" "velthorn-watch-list(5)"; do
  grep -qF -- "$words" <<<"$cli_page" || fail "man velthorn-cli does not show '$words'"
done
window_page="$(manual velthorn)" || fail "man velthorn failed: $window_page"
for words in "--screenshot FILE.png" "FILES" "EXIT STATUS" "EXAMPLES"; do
  grep -qF -- "$words" <<<"$window_page" || fail "man velthorn does not show '$words'"
done
# The two file formats, each with its keys.
layout_page="$(manual "5 velthorn-layout")" || fail "man 5 velthorn-layout failed: $layout_page"
for words in "case_sensitive" "LAYOUT FILES" "--layout auto"; do
  grep -qF -- "$words" <<<"$layout_page" || fail "man 5 velthorn-layout does not show '$words'"
done
list_page="$(manual "5 velthorn-watch-list")" || fail "man 5 velthorn-watch-list failed: $list_page"
for words in "cookies-file" "author" "grep" "MISTAKES" "MANAGING IT"; do
  grep -qF -- "$words" <<<"$list_page" || fail "man 5 velthorn-watch-list does not show '$words'"
done
[ -f "$root/usr/share/doc/velthorn/README.md" ] || fail "the README is not installed"
# The licence, in the machine-readable copyright file as Debian reads it.
copyright="$root/usr/share/doc/velthorn/copyright"
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
  fail "the copyright file is not in the machine-readable format"
grep -qx "License: MIT" "$copyright" || fail "the copyright file names no MIT licence"
for library in Qt libcurl PCRE2 RE2 ICU; do
  grep -q "$library" "$copyright" || fail "the copyright file does not name $library's licence"
done

# Completion, as bash runs it when TAB is pressed.
bash "$here/completion_check.sh" "$root" || fail "bash completion did not complete as expected"

# The systemd units, as systemd reads them (where systemd is there to ask), with the program
# at its place in the scratch root.
if command -v systemd-analyze >/dev/null 2>&1; then
  units="$scratch/units"
  mkdir -p "$units" "$scratch/runtime"
  for unit in velthorn-watch.service velthorn-watch.timer; do
    sed "s#/usr/bin/#$root/usr/bin/#g" "$root/usr/lib/systemd/user/$unit" >"$units/$unit"
  done
  verified="$(cd "$units" && XDG_RUNTIME_DIR="$scratch/runtime" MANPATH="$root/usr/share/man" \
    systemd-analyze --user verify velthorn-watch.service velthorn-watch.timer 2>&1)" ||
    fail "systemd-analyze verify refused the units: $verified"
  [ -z "$verified" ] || fail "systemd-analyze verify warned about the units: $verified"
  grep -qx "SuccessExitStatus=3" "$units/velthorn-watch.service" || fail "the service does not take exit status 3 as success"
  # One command a run: a second ExecStart of a oneshot would run after the first, with nothing new.
  [ "$(grep -c '^ExecStart=' "$units/velthorn-watch.service")" = 1 ] || fail "the service has more than one ExecStart"
else
  echo "skipped: the systemd units are not verified, systemd-analyze is not installed (Debian package systemd)"
fi
page="$source_dir/tests/regex/pages/thread_page_gbk.html"
installed_rows="$("$cli" posts "$page")" || fail "velthorn-cli posts failed on $page"
built_rows="$("$build/src/cli/velthorn-cli" posts "$page")"
[ -n "$installed_rows" ] && [ "$installed_rows" = "$built_rows" ] ||
  fail "the installed velthorn-cli posts printed other rows than the built one"

# Nothing beside /usr/bin: the configuration comes from $XDG_CONFIG_HOME, else ~/.config.
start_demo_forum "$source_dir"
sample="$root/usr/share/doc/velthorn/配置.ini"
point_sample_at_forum "$sample" "$scratch/xdg/velthorn/配置.ini"
point_sample_at_forum "$sample" "$scratch/home/.config/velthorn/配置.ini"
XDG_CONFIG_HOME="$scratch/xdg" "$cli" watch --json >"$scratch/watch-xdg.json" ||
  fail "velthorn-cli watch with \$XDG_CONFIG_HOME/velthorn/配置.ini failed"
python3 "$here/package_checks.py" watch-json "$scratch/watch-xdg.json"
env -u XDG_CONFIG_HOME HOME="$scratch/home" "$cli" watch --json >"$scratch/watch-home.json" ||
  fail "velthorn-cli watch with ~/.config/velthorn/配置.ini failed"
python3 "$here/package_checks.py" watch-json "$scratch/watch-home.json"

# Every command of the README's quick start and command-line sections, as a user types it
# after installing: in a home of its own, the package's programs and files in place of
# /usr's, the demo forum in place of forum.example (the sample 配置.ini pointed at it once
# the quick start has copied it), and the files a user has: a saved thread page as page.html,
# a saved Discuz! page as saved-thread.html, a password file and a browser's cookies.txt. A
# command may end with 0 or 3 (nothing new); one that runs until stopped is stopped after a
# few seconds.
readme_home="$scratch/readme-home"
rm -rf "$readme_home"
mkdir -p "$readme_home/.config/velthorn"
cp "$page" "$readme_home/page.html"
cp "$source_dir/tests/regex/pages/discuz_x34_page1_gbk.html" "$readme_home/saved-thread.html"
printf 'pa55word\n' >"$readme_home/.config/velthorn/forum-password"
printf '# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tdemo\n' >"$readme_home/cookies.txt"
readme_commands="$(python3 "$here/readme_commands.py" "$source_dir/README.md")" ||
  fail "the README's commands could not be read (above)"
ran=0
while IFS= read -r line; do
  limit=60 stopped_is_fine=
  if [[ $line == until-stopped$'\t'* ]]; then limit=5 stopped_is_fine=yes line="${line#until-stopped$'\t'}"; fi
  command="${line//\/usr\/share\/doc\/velthorn/$root/usr/share/doc/velthorn}"
  command="${command//\/usr\/bin\//$root/usr/bin/}"
  command="${command//http:\/\/forum.example/$forum_base}"
  status=0
  (cd "$readme_home" && env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$readme_home" PATH="$root/usr/bin:$PATH" \
    timeout "$limit" bash -c "$command") >"$scratch/readme-command.out" 2>&1 || status=$?
  if ! { [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { [ -n "$stopped_is_fine" ] && [ "$status" -eq 124 ]; }; }; then
    cat "$scratch/readme-command.out" >&2
    fail "the README's command failed with status $status: $line"
  fi
  user_config="$readme_home/.config/velthorn/配置.ini"
  if [ -f "$user_config" ] && grep -q "http://forum\.example" "$user_config"; then
    point_sample_at_forum "$user_config" "$user_config.pointed"
    mv "$user_config.pointed" "$user_config"
  fi
  ran=$((ran + 1))
done <<<"$readme_commands"
[ "$ran" -ge 20 ] || fail "only $ran commands found in the README's quick start and command-line sections"

# The window: it starts from the package and its first fetch lists posts (no message box).
picture="$scratch/window.png"
XDG_CONFIG_HOME="$scratch/xdg" "$root/usr/bin/velthorn" --screenshot "$picture" 2>"$scratch/window.err" ||
  { cat "$scratch/window.err" >&2; fail "the installed velthorn could not render its window"; }
[ -s "$picture" ] || fail "the installed velthorn saved no picture"
if grep -q "获取失败" "$scratch/window.err"; then fail "the installed window's fetch found no posts"; fi
echo "package check: $deb installs and runs"
