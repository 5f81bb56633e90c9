#!/usr/bin/env bash
# The Debian packages as cpack builds them, judged by lintian (errors, warnings and the
# hardening tags), their contents checked, and the desktop entries by desktop-file-validate.
set -euo pipefail
build=$(cd "$1" && pwd)
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
grep -q 'CPack Warning' "$work/cpack.log" && { cat "$work/cpack.log"; fail "cpack warned"; }
main=$(ls "$work"/quorin-tamblex_*.deb) lib=$(ls "$work"/libcamrelay-client1_*.deb)
dev=$(ls "$work"/libcamrelay-client-dev_*.deb)

# One lintian per package, side by side: together they take most of this test's time.
for deb in "$main" "$lib" "$dev"; do
  lintian --display-info "$deb" >"$work/$(basename "$deb").lintian" 2>&1 &
done
wait
cat "$work"/*.lintian | grep -v 'running with root privileges' >"$work/lintian.txt" || true
if grep -E '^(E|W): |hardening' "$work/lintian.txt"; then fail "lintian found the above"; fi

contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
contents "$main" >"$work/main.txt"; contents "$lib" >"$work/lib.txt"; contents "$dev" >"$work/dev.txt"
for program in $(grep '^/usr/bin/.' "$work/main.txt"); do
  grep -qx "/usr/share/man/man1/$(basename "$program").1.gz" "$work/main.txt" || fail "no manual page for $program"
done
grep -qx '/usr/include/camrelay/client.h' "$work/dev.txt" || fail "the header is not in the development package"
grep -q '/pkgconfig/camrelay-client.pc$' "$work/dev.txt" || fail "no pkg-config file in the development package"
grep -q '/cmake/CamrelayClient/CamrelayClientConfig.cmake$' "$work/dev.txt" || fail "no CMake package"
grep -q '/libcamrelay-client.so.1$' "$work/lib.txt" || fail "the library is not in its package"
grep -q 'client.h\|\.pc$' "$work/main.txt" "$work/lib.txt" && fail "development files outside the development package"
dpkg-deb -f "$dev" Depends | grep -q 'libcamrelay-client1' || fail "the development package does not depend on the library"
dpkg-deb -f "$main" Depends | grep -q 'libcamrelay-client1' || fail "the programs do not depend on the library"
dpkg-deb --fsys-tarfile "$main" | tar -xO ./usr/share/doc/quorin-tamblex/copyright | grep -q 'MIT licence' ||
  fail "the copyright file does not name the licence"

if command -v desktop-file-validate >/dev/null; then
  dpkg-deb -x "$main" "$work/root"
  desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
fi
echo "packages: lintian finds nothing; every program has its page; the development files are apart"
