#!/usr/bin/env bash
# The demo's flow in a folder of its own, every file then judged by sealcheck and ffprobe.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
(cd "$root" && DEMO_DIR="$work/demo" bash scripts/demo.sh "$build") >"$work/demo.log" 2>&1 || {
  cat "$work/demo.log"; exit 1; }

files=("$work"/demo/recordings/*.avi)
[ ${#files[@]} -eq 2 ] || { echo "expected two recordings, found ${#files[@]}"; exit 1; }
"$build/bin/sealcheck" "${files[@]}" >"$work/seals.txt"
[ "$(grep -c '^GOOD' "$work/seals.txt")" -eq 2 ] || { cat "$work/seals.txt"; exit 1; }
for f in "${files[@]}"; do
  probe=$(ffprobe -v error -count_packets -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_packets \
            -of csv=p=0 "$f")
  echo "$probe" | grep -qx 'mpeg4,320,240,10/1,50' || { echo "$f: $probe"; exit 1; }
  echo "$probe" | grep -q '^unknown,.*,50$' || { echo "$f captions: $probe"; exit 1; }
  # The seal follows the recording: every frame still decodes.
  errors=$(ffmpeg -nostdin -v error -i "$f" -f null - 2>&1)
  [ -z "$errors" ] || { echo "$f: $errors"; exit 1; }
done
[ ! -s "$work/demo/camrelay-boxes.txt" ] && [ ! -s "$work/demo/mesker-boxes.txt" ] || {
  echo "unexpected boxes:"; cat "$work"/demo/*-boxes.txt; exit 1; }
echo "demo flow: two recordings, both sealed and GOOD"
