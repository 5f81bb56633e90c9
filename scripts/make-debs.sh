#!/usr/bin/env bash
# Debian packages from a built tree: BUILD (default build/) installed as it is and packed by
# debhelper from debian/, in a folder of its own, into OUT (default BUILD/debs): the programs,
# the client library, its development files and the debug symbols of the first two.
# SOURCE_DATE_EPOCH is the commit's time (the changelog's outside git), so a commit gives the
# same packages every time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/debs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$root/debian" "$work/debian"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
                      dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH DEB_RULES_REQUIRES_ROOT=no
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.deb "$out"/*.ddeb
(cd "$work" && debian/rules binary BUILD="$build" DEBS="$out")
