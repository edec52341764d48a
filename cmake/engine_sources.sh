#!/usr/bin/env bash
# Fetches the Debian source packages of PCRE2 and RE2 that the Windows build compiles the
# matching engine's libraries from, checks them and prepares them for building.
# usage: engine_sources.sh FOLDER
#
# apt fetches them through a private sources folder made from the machine's own apt sources
# (each source's "deb" type turned into "deb-src"); the system's apt configuration is never
# touched. Any Debian revision of the pinned upstream versions that is served will do: all of
# them share the upstream tarball, whose SHA-256 is pinned here. RE2's tarball (+dfsg) comes
# without its generated tables: they are made from Debian's unicode-data as Debian's own build
# makes them. A folder that holds a prepared copy of both is left as it is.
set -euo pipefail

folder="$1"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"

# package, upstream version, upstream tarball, its SHA-256
PCRE2=(pcre2 10.42 pcre2_10.42.orig.tar.gz c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f)
RE2=(re2 20220601+dfsg re2_20220601+dfsg.orig.tar.xz 3bc61251da3b0b97be40a8a127818c517c62516e4eda11fc901d29496663df54)

stamp="$folder/prepared"
wanted="${PCRE2[*]} ${RE2[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -d "$folder/pcre2" ] && [ -d "$folder/re2" ]; then
  echo "setup: the sources of PCRE2 ${PCRE2[1]} and RE2 ${RE2[1]} are prepared in $folder"
  exit 0
fi
rm -f "$stamp"

# The private apt folder: the machine's sources, as source entries.
apt_dir="$folder/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
# One-line entries: "deb [options] URI suite components" becomes "deb-src ...".
{
  for file in "$system_list" "$system_parts"/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^[[:space:]]*deb(-src)?([[:space:]])/deb-src\2/p' "$file"
  done
} | sort -u >"$apt_dir/sources.list"
# deb822 entries: a "Types:" field that names deb becomes "Types: deb-src".
n=0
for file in "$system_parts"/*.sources; do
  [ -f "$file" ] || continue
  n=$((n + 1))
  sed -E '/^Types:/I{/[[:space:]]deb([[:space:]]|$)/s/^.*$/Types: deb-src/}' "$file" >"$apt_dir/sources.list.d/$n.sources"
done
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
echo "setup: reading the source package lists of this machine's apt sources"
# A source without source packages (a vendor's binary archive) fails its part of the update;
# what the others served is enough. Its messages are shown if a package is not found.
apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 || true

downloads="$folder/downloads"
mkdir -p "$downloads"

# Downloads one package in a served revision of its upstream version and checks the tarball.
fetch() {
  local package="$1" upstream="$2" tarball="$3" sha256="$4"
  if [ -f "$downloads/$tarball" ] && echo "$sha256  $downloads/$tarball" | sha256sum -c --status - &&
    compgen -G "$downloads/${package}_${upstream}-*.dsc" >/dev/null; then
    return 0
  fi
  rm -f "$downloads/${package}_"*
  local versions version
  # Newest first; only revisions of the pinned upstream version.
  versions="$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -u |
    while read -r version; do
      local bare="${version#*:}"
      [ "${bare%-*}" = "$upstream" ] && echo "$version"
    done | sort -r -V)"
  for version in $versions; do
    # A revision that the index lists but the archive does not serve fails here: try the next.
    if (cd "$downloads" && apt-get "${apt_options[@]}" -q source --download-only "$package=$version" >/dev/null 2>&1); then
      if ! echo "$sha256  $downloads/$tarball" | sha256sum -c --status -; then
        echo "setup: $tarball of $package $version does not have the pinned SHA-256 $sha256" >&2
        rm -f "$downloads/${package}_"*
        exit 1
      fi
      echo "setup: fetched the source package $package $version"
      return 0
    fi
    rm -f "$downloads/${package}_${version#*:}"*
  done
  echo "setup: no source package of $package $upstream is served by this machine's apt sources" >&2
  cat "$apt_dir/update.log" >&2
  exit 1
}

fetch "${PCRE2[@]}"
fetch "${RE2[@]}"

# Unpacks a package with its Debian changes applied into FOLDER/NAME.
unpack() {
  local package="$1" upstream="$2"
  local dsc
  dsc="$(ls "$downloads/${package}_${upstream}-"*.dsc | head -n 1)"
  rm -rf "$folder/$package" "$folder/$package.unpacking"
  # apt has checked every file against the archive's signed index; dpkg-source checks them
  # against the .dsc. The maintainer's own signature of the .dsc would need debian-keyring:
  # its warning is shown only if unpacking fails.
  if ! dpkg-source --no-copy -x "$dsc" "$folder/$package.unpacking" >"$folder/unpack.log" 2>&1; then
    cat "$folder/unpack.log" >&2
    exit 1
  fi
  mv "$folder/$package.unpacking" "$folder/$package"
}

unpack "${PCRE2[0]}" "${PCRE2[1]}"
unpack "${RE2[0]}" "${RE2[1]}"

# RE2's tables, as Debian's build makes them (REBUILD_TABLES=1): its patch reads the Unicode
# data from /usr/share/unicode (the unicode-data package).
(
  cd "$folder/re2"
  if ! grep -q '"/usr/share/unicode"' re2/unicode.py; then
    echo "setup: RE2's table scripts do not read Debian's Unicode data (debian-unicode-data.patch)" >&2
    exit 1
  fi
  perl re2/make_perl_groups.pl >re2/perl_groups.cc
  /usr/bin/python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc
  /usr/bin/python3 re2/make_unicode_groups.py >re2/unicode_groups.cc
)

echo "$wanted" >"$stamp"
echo "setup: prepared the sources of PCRE2 ${PCRE2[1]} and RE2 ${RE2[1]} in $folder"
