#!/usr/bin/env bash
# The demo: makes a few sample files, seals them, damages one, and shows every file's state.
set -euo pipefail
build=${1:-build}
bin="$(cd "$build/bin" && pwd)"
out="$(pwd)/demo-out"
rm -rf "$out"
mkdir -p "$out"
echo "== Demo folder: $out"

echo "== Making three sample files"
head -c 300000 /dev/urandom >"$out/clip1.avi"
head -c 120000 /dev/urandom >"$out/clip2.avi"
head -c 5000 /dev/urandom >"$out/CLIP3.AVI"
ls -l "$out"

echo "== Sealing them: sealcheck --seal '$out/*.avi'"
"$bin/sealcheck" --seal "$out/*.avi"

echo "== Sealing again: already sealed files are skipped"
"$bin/sealcheck" --seal "$out/*.avi"

echo "== Damaging one byte of clip2.avi"
printf 'X' | dd of="$out/clip2.avi" bs=1 seek=1000 conv=notrunc status=none

echo "== Every file's state: sealcheck '$out/*.avi'"
"$bin/sealcheck" "$out/*.avi" || echo "(exit status $?: a file is BAD)"
