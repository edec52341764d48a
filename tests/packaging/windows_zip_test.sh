#!/usr/bin/env bash
# The Windows zip: made by CPack from this build, then unpacked into an empty directory as a
# user would: exactly its four files with their names intact, stripped programs that carry
# their icon and need no DLL beside them, of the sizes the README gives, the sample
# configuration in code page 936, and velthorn-cli.exe watch under Wine against the demo
# forum with that sample pointed at it.
# usage: windows_zip_test.sh BUILD_DIR SOURCE_DIR VERSION OBJDUMP (run by run_under_wine.sh)
set -euo pipefail
build="$1" source_dir="$2" version="$3" objdump="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/package_support.sh"
need cpack wine iconv python3 "$objdump"
[ -n "${WINEPREFIX:-}" ] || skip "no Wine prefix of the test run: run it through ./run test --windows"

packages="$build/packages"
rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$build/cpack-zip.log" 2>&1 ||
  { cat "$build/cpack-zip.log" >&2; fail "cpack could not make the zip"; }
folder="velthorn-$version-windows-x64"
archive="$packages/$folder.zip"
[ -f "$archive" ] || fail "no $archive (made: $(ls "$packages"))"
python3 "$here/package_checks.py" zip-entries "$archive" "$folder" velthorn.exe velthorn-cli.exe 配置.ini README.txt \
  LICENSE.txt notices/PCRE2-LICENCE.txt notices/RE2-LICENSE.txt

unpacked="$build/package-check/zip"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$archive")
programs="$unpacked/$folder"
for program in velthorn.exe velthorn-cli.exe; do
  expect_no_debug_sections "$objdump" "$programs/$program"
  cmake -DOBJDUMP="$objdump" -DPROGRAM="$programs/$program" -P "$source_dir/tests/windows/check_imports.cmake" >/dev/null ||
    fail "$program needs a DLL that the zip does not carry"
done

for program in velthorn.exe velthorn-cli.exe; do
  "$objdump" -h "$programs/$program" | grep -q " \.rsrc " || fail "$program carries no icon (no resources)"
done
python3 "$here/package_checks.py" readme-sizes "$source_dir/README.md" "$programs/velthorn.exe" "$programs/velthorn-cli.exe"

config="$programs/配置.ini"
iconv -f GBK -t UTF-8 "$config" >/dev/null || fail "配置.ini is not code page 936"
grep -q $'\xCC\xFB\xD7\xD3\x31' "$config" || fail "配置.ini has no section 帖子1 in code page 936"
grep -q $'\r$' "$config" || fail "配置.ini does not end its lines with CR LF"
# The notices the statically linked libraries' licences ask for, and the programs' own.
for notice in notices/PCRE2-LICENCE.txt notices/RE2-LICENSE.txt; do
  grep -q "Redistributions of source code must retain" "$programs/$notice" || fail "$notice is not the library's notice"
done
grep -q "^MIT License" "$programs/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
readme="$programs/README.txt"
[ "$(head -c 3 "$readme")" = $'\xEF\xBB\xBF' ] || fail "README.txt does not start with a UTF-8 byte-order mark"
grep -q "Velthorn 抓取工具 $version" "$readme" && grep -q "Velthorn grabber $version" "$readme" ||
  fail "README.txt lacks its Chinese or English part"

start_demo_forum "$source_dir"
point_sample_at_forum "$config" "$config.pointed"
mv "$config.pointed" "$config"
# Started from elsewhere: the program finds 配置.ini beside itself, not in the working directory.
(cd "$build" && wine "$programs/velthorn-cli.exe" watch --json) >"$unpacked/watch.json" ||
  fail "velthorn-cli.exe watch failed under Wine"
python3 "$here/package_checks.py" watch-json "$unpacked/watch.json"
echo "package check: $archive unpacks and runs"
