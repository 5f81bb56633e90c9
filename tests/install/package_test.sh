#!/usr/bin/env bash
# The Debian packages as `make debs` builds them (scripts/make-debs.sh), twice side by side:
# byte for byte the same both times (cmp; diffoscope shows the difference where it is installed);
# lintian finds no error, warning or pedantic tag; the library exports camrelay:: alone, under
# its symbols file, so the programs depend on it with >=; library and development package are
# Multi-Arch: same; pkg-config's file names /usr plainly; the debug symbols are in -dbgsym
# packages; Mesker's AppStream metainfo and the desktop entries validate.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in lintian dh appstreamcli; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

for run in 1 2; do
  bash "$root/scripts/make-debs.sh" "$build" "$work/debs$run" >"$work/build$run.log" 2>&1 &
done
for run in 1 2; do wait -n || { cat "$work"/build*.log; fail "make-debs failed"; }; done
debs=$(cd "$work/debs1" && ls)
[ "$(echo "$debs" | wc -l)" -eq 5 ] || fail "expected five packages: $debs"
for deb in $debs; do
  cmp -s "$work/debs1/$deb" "$work/debs2/$deb" || {
    command -v diffoscope >/dev/null && diffoscope "$work/debs1/$deb" "$work/debs2/$deb" | head -40
    fail "$deb differs between two builds of one commit"; }
done
pkg() { ls "$work/debs1/$1"_*.deb; }
main=$(pkg quorin-tamblex) lib=$(pkg libcamrelay-client1) dev=$(pkg libcamrelay-client-dev)
maindbg=$(pkg quorin-tamblex-dbgsym) libdbg=$(pkg libcamrelay-client1-dbgsym)

# One lintian per package, side by side.
for deb in "$work"/debs1/*.deb; do
  lintian --pedantic --display-info "$deb" >"$work/$(basename "$deb").lintian" 2>&1 &
done
wait
cat "$work"/*.lintian | grep -v 'running with root privileges' >"$work/lintian.txt" || true
if grep -E '^(E|W|P): |hardening' "$work/lintian.txt"; then fail "lintian found the above"; fi

# Upgrades: shlibs and the symbols file say >=, and the programs' dependency follows them.
field() { dpkg-deb -f "$1" "$2"; }
control() { dpkg-deb --ctrl-tarfile "$1" | tar -xO "./$2"; }
[ "$(control "$lib" shlibs)" = "libcamrelay-client 1 libcamrelay-client1 (>= 1.0)" ] || fail "shlibs: $(control "$lib" shlibs)"
control "$lib" symbols | grep -q '^ _ZN8camrelay6Client4OpenE.*@CAMRELAY_CLIENT_1 1.0$' || fail "no symbols file"
field "$main" Depends | grep -q 'libcamrelay-client1 (>= 1.0)' || fail "programs depend on: $(field "$main" Depends)"
[ "$(field "$dev" Depends)" = "libcamrelay-client1 (= 1.0)" ] || fail "the development package depends on: $(field "$dev" Depends)"
for deb in "$lib" "$dev"; do
  [ "$(field "$deb" Multi-Arch)" = same ] || fail "$(basename "$deb") is not Multi-Arch: same"
done

dpkg-deb -x "$main" "$work/root"
dpkg-deb -x "$lib" "$work/root"
dpkg-deb -x "$dev" "$work/root"
# Only camrelay:: (and the version node) is exported.
so=$(ls "$work"/root/usr/lib/*/libcamrelay-client.so.1)
exported=$(nm -D --defined-only "$so" | awk '{ print $3 }' | c++filt | grep -v '^camrelay::' | grep -vx 'CAMRELAY_CLIENT_1' || true)
[ -z "$exported" ] || fail "exported besides camrelay::: $exported"
# pkg-config's file names /usr itself, so pkg-config leaves the system's folders out.
pc=$(ls "$work"/root/usr/lib/*/pkgconfig/camrelay-client.pc)
grep -qx 'prefix=/usr' "$pc" || fail "$(cat "$pc")"
[ "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs camrelay-client | xargs)" = "-lcamrelay-client" ] ||
  fail "pkg-config gives: $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs camrelay-client)"

# Each stripped binary's debug symbols are in a -dbgsym package, under its build id.
dpkg-deb -x "$maindbg" "$work/dbg"
dpkg-deb -x "$libdbg" "$work/dbg"
for binary in "$work"/root/usr/bin/* "$so"; do
  if [ -L "$binary" ] || ! file -b "$binary" | grep -q ELF; then continue; fi
  id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
  [ -f "$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug symbols for $binary"
  readelf -S "$binary" | grep -q '\.debug_info' && fail "$binary is not stripped"
done

contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
contents "$main" >"$work/main.txt"; contents "$lib" >"$work/lib.txt"; contents "$dev" >"$work/dev.txt"
for program in $(grep '^/usr/bin/.' "$work/main.txt"); do
  grep -qx "/usr/share/man/man1/$(basename "$program").1.gz" "$work/main.txt" || fail "no manual page for $program"
done
for tool in sealcheck camcaptions camexport winmsg; do
  grep -qx "/usr/share/bash-completion/completions/$tool" "$work/main.txt" || fail "no bash completion for $tool"
done
grep -qx '/usr/include/camrelay/client.h' "$work/dev.txt" || fail "the header is not in the development package"
grep -q '/cmake/CamrelayClient/CamrelayClientConfig.cmake$' "$work/dev.txt" || fail "no CMake package"
grep -q 'client.h\|\.pc$' "$work/main.txt" "$work/lib.txt" && fail "development files outside the development package"
grep -q 'MIT licence' "$work/root/usr/share/doc/quorin-tamblex/copyright" || fail "the copyright file does not name the licence"

appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt"; fail "appstreamcli validate"; }
grep -E '^(E|W|P): ' "$work/appstream.txt" && fail "appstreamcli found the above"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
echo "packages: the same twice; lintian finds nothing; camrelay:: alone, depended on with >=; debug symbols apart"
