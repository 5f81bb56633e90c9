#!/usr/bin/env bash
# The README's "Driving Camrelay" sh block, run as written by sh (dash on Debian) against the
# built programs: both writes are stored, and cam3.avi holds the frame and the caption.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'winmsg send Camrelay WM_CLOSE >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

awk '/^## Driving Camrelay/ { part = 1 } part && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' \
  "$root/README.md" >"$work/block.sh"
[ -s "$work/block.sh" ] || fail "no sh block under Driving Camrelay"

export PATH="$build/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
(cd "$work" && timeout 60 sh block.sh) >"$work/out.txt" 2>"$work/err.txt" || fail "the block failed: $(cat "$work/err.txt")"
# Once WM_CLOSE has been handled the window goes and the file is finished.
for _ in $(seq 100); do winmsg find Camrelay >/dev/null || break; sleep 0.1; done

# What od printed: the frame's stored bytes, then 6 for the caption.
mapfile -t results < <(grep -E '^ +-?[0-9]+$' "$work/out.txt" | tr -d ' ')
[ ${#results[@]} -eq 2 ] || fail "od printed: $(cat "$work/out.txt")"
[ "${results[0]}" -gt 0 ] || fail "the frame was not stored: ${results[0]}"
[ "${results[1]}" -eq 6 ] || fail "the caption was not stored: ${results[1]}"
probe=$(ffprobe -v error -count_packets -show_entries stream=codec_name,width,height,nb_read_packets -of csv=p=0 \
          "$work/station/cam3.avi")
[ "$probe" = "$(printf 'mpeg4,320,240,1\nunknown,N/A,N/A,1')" ] || fail "cam3.avi: $probe"
[ ! -s "$work/station/boxes.txt" ] || fail "boxes: $(cat "$work/station/boxes.txt")"
echo "the README's sh block records a frame and a caption"
