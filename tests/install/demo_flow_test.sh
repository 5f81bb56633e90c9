#!/usr/bin/env bash
# The demo's flow in a folder of its own, every file then judged by sealcheck and ffprobe, and
# its captions as camcaptions prints them.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
(cd "$root" && DEMO_DIR="$work/demo" bash scripts/demo.sh "$build") >"$work/demo.log" 2>&1 || {
  cat "$work/demo.log"; exit 1; }

# It prints its own steps and nothing else, and ends with what the README shows.
stray=$(grep -Ev '^(== |   Mesker sealed|camera [01]: |GOOD   cam[12]\.avi: )' "$work/demo.log" || true)
[ -z "$stray" ] || { echo "the demo printed more than its steps:"; echo "$stray"; exit 1; }
awk '/^`make demo` records/ { part = 1 } part && /^```$/ { if (on) exit; on = 1; next } on { print }' \
  "$root/README.md" >"$work/readme-demo.txt"
[ -s "$work/readme-demo.txt" ] || { echo "no demo output in the README"; exit 1; }
[ "$(tail -n +2 "$work/demo.log" | grep -v '^== Done' | tail -n "$(wc -l <"$work/readme-demo.txt")")" = \
  "$(cat "$work/readme-demo.txt")" ] || { echo "the README shows:"; cat "$work/readme-demo.txt"; cat "$work/demo.log"; exit 1; }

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
  # camcaptions on the sealed recording: one cue per caption, at the times ffprobe reads from the
  # recording, in SRT that ffmpeg reads.
  "$build/bin/camcaptions" "$f" >"$work/cues.srt"
  errors=$(ffmpeg -nostdin -v error -i "$work/cues.srt" -map 0 -c copy -f null - 2>&1)
  [ -z "$errors" ] || { echo "$f: $errors"; exit 1; }
  # Caption packets of the recording (pts in tenths of a second) against the cues' starts (ms).
  ffprobe -v error -select_streams s -show_entries packet=pts -of csv=p=0 "$f" | awk '{ print $1 * 100 }' \
    >"$work/expected.txt"
  ffprobe -v error -show_entries packet=pts -of csv=p=0 "$work/cues.srt" >"$work/cues.txt"
  [ "$(wc -l <"$work/cues.txt")" -eq 50 ] || { echo "$f: $(wc -l <"$work/cues.txt") cues"; exit 1; }
  cmp -s "$work/expected.txt" "$work/cues.txt" || {
    echo "$f: cue times differ"; diff "$work/expected.txt" "$work/cues.txt"; exit 1; }
  "$build/bin/camcaptions" --json "$f" | jq -e -s 'length == 50 and (.[-1].end == 5)' >/dev/null ||
    { echo "$f: JSON cues"; "$build/bin/camcaptions" --json "$f" | tail -2; exit 1; }
done
[ ! -s "$work/demo/camrelay-boxes.txt" ] && [ ! -s "$work/demo/mesker-boxes.txt" ] || {
  echo "unexpected boxes:"; cat "$work"/demo/*-boxes.txt; exit 1; }
echo "demo flow: two recordings, both sealed and GOOD, 50 caption cues each"
