#!/usr/bin/env bash
# The README's "Driving Camrelay" sh block, run as written by sh (dash on Debian) from a source
# folder whose build/ holds the built programs, with nothing of ours on PATH and a station's
# Camrelay already running in the inherited runtime folder: the block finds its programs, both
# writes are stored, cam3.avi holds the frame and the caption, and the station's Camrelay
# still runs afterwards.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
live=
cleanup() {
  XDG_RUNTIME_DIR="$work/source/station/runtime" "$build/bin/winmsg" send Camrelay WM_CLOSE >/dev/null 2>&1 || true
  [ -n "$live" ] && kill "$live" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

awk '/^## Driving Camrelay/ { part = 1 } part && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' \
  "$root/README.md" >"$work/block.sh"
[ -s "$work/block.sh" ] || fail "no sh block under Driving Camrelay"

# The station's own Camrelay, in the runtime folder the block inherits.
export XDG_RUNTIME_DIR="$work/live-runtime" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/live"
(cd "$work/live" && exec "$build/bin/Camrelay") 2>"$work/live-boxes.txt" &
live=$!
for _ in $(seq 100); do "$build/bin/winmsg" find Camrelay && break; sleep 0.1; done
"$build/bin/winmsg" find Camrelay || fail "the station's Camrelay did not come up"

mkdir "$work/source"
ln -s "$build" "$work/source/build"
(cd "$work/source" && unset QT_QPA_PLATFORM && timeout 60 sh "$work/block.sh") >"$work/out.txt" 2>"$work/err.txt" ||
  fail "the block failed: $(cat "$work/err.txt")"
station="$work/source/station"
# Once WM_CLOSE has been handled the window goes and the file is finished.
for _ in $(seq 100); do XDG_RUNTIME_DIR="$station/runtime" "$build/bin/winmsg" find Camrelay || break; sleep 0.1; done

# What winmsg printed (the window's answers: 0) and od (the frame's stored bytes, then 6).
mapfile -t answers < <(grep -E '^-?[0-9]+$' "$work/out.txt")
[ "${answers[*]}" = "0 0 0 0 0" ] || fail "winmsg printed: $(cat "$work/out.txt")"
mapfile -t results < <(grep -E '^ +-?[0-9]+$' "$work/out.txt" | tr -d ' ')
[ ${#results[@]} -eq 2 ] || fail "od printed: $(cat "$work/out.txt")"
[ "${results[0]}" -gt 0 ] || fail "the frame was not stored: ${results[0]}"
[ "${results[1]}" -eq 6 ] || fail "the caption was not stored: ${results[1]}"
probe=$(ffprobe -v error -count_packets -show_entries stream=codec_name,width,height,nb_read_packets -of csv=p=0 \
          "$station/cam3.avi")
[ "$probe" = "$(printf 'mpeg4,320,240,1\nunknown,N/A,N/A,1')" ] || fail "cam3.avi: $probe"
[ ! -s "$station/boxes.txt" ] || fail "boxes: $(cat "$station/boxes.txt")"
kill -0 "$live" 2>/dev/null && "$build/bin/winmsg" find Camrelay || fail "the block's WM_CLOSE reached the station's Camrelay"
"$build/bin/winmsg" send Camrelay WM_CLOSE >/dev/null
wait "$live"; live=
echo "the README's sh block records a frame and a caption, among windows of its own"
