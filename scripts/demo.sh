#!/usr/bin/env bash
# The demo, end to end: Camrelay records two cameras for five seconds each at 10 frames per
# second (a moving picture and a caption per frame holding the time), driven as a controlling
# application drives it; Mesker then seals both recordings unattended; last, each file's seal
# state and a one-line summary of its streams. Everything stays in one folder.
set -euo pipefail
build=${1:-build}
bin="$(cd "$build/bin" && pwd)"
out="${DEMO_DIR:-$(pwd)/demo-out}"
rm -rf "$out"
mkdir -p "$out/exchange" "$out/recordings"
echo "== Demo folder: $out"

# A runtime folder of the demo's own, so it never meets windows of other runs; offscreen when
# there is no screen.
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi
export XDG_CONFIG_HOME="$out/config"
word=$(head -n 1 "$build/share/mesker/launch-word")

echo "== Starting Camrelay in $out/exchange (its boxes go to camrelay-boxes.txt)"
(cd "$out/exchange" && exec "$bin/Camrelay") 2>"$out/camrelay-boxes.txt" &
camrelay=$!
for _ in $(seq 100); do "$bin/winmsg" find Camrelay && break; sleep 0.1; done
"$bin/winmsg" find Camrelay || { echo "Camrelay did not come up"; exit 1; }

echo "== Recording two cameras for 5 seconds at 10 frames per second"
"$bin/camfeed" --cameras 2 --seconds 5 --fps 10 "$out/exchange" "$out/recordings"

echo "== Ending Camrelay (WM_CLOSE finishes every open file)"
"$bin/winmsg" post Camrelay WM_CLOSE
wait "$camrelay"

echo "== Sealing both files with Mesker: Mesker /$word /ARUN /ADEL '$out/recordings/*.avi'"
start=$(date +%s)
"$bin/Mesker" "/$word" /ARUN /ADEL "$out/recordings/*.avi" 2>"$out/mesker-boxes.txt"
echo "   Mesker sealed the job and closed itself after $(( $(date +%s) - start )) s"

echo "== Each file: its seal, then its streams"
for f in "$out"/recordings/*.avi; do
  # Not sealed is a failing check, and the demo shows it.
  state=$("$bin/sealcheck" "$f" | cut -f1) || true
  summary=$(ffprobe -v error -count_packets -show_entries stream=codec_type,codec_name,r_frame_rate,nb_read_packets \
              -of csv=p=0 "$f" | awk -F, '
                $2 == "video"    { v = sprintf("%s frames (%s), %s fps", $4, $1, $3) }
                $2 == "subtitle" { c = sprintf("%s captions", $4) }
                END { printf "%s, %s", v, c }')
  printf '%-6s %s: %s\n' "$state" "$(basename "$f")" "$summary"
done
echo "== Done. Recordings in $out/recordings; boxes (none expected) in $out/*-boxes.txt"
