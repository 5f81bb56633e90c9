#!/usr/bin/env bash
# The installed camcaptions and its manual page are where the other programs' are, and run.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/camcaptions" ] || { echo "not installed: bin/camcaptions"; exit 1; }
[ -f "$prefix/share/man/man1/camcaptions.1.gz" ] || { echo "not installed: share/man/man1/camcaptions.1.gz"; exit 1; }
"$prefix/bin/camcaptions" --help | grep -q -- '--vtt'
if command -v man >/dev/null; then
  warnings=$(man --warnings -l "$prefix/share/man/man1/camcaptions.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }
fi
echo "camcaptions installed"
