#!/usr/bin/env bash
# sealcheck is built from the seal pass and the framework's base: it links no window, frame,
# view or application code.
set -uo pipefail
sealcheck=$1
symbols=$(nm -C "$sealcheck") || { echo "FAIL: nm could not read $sealcheck"; exit 1; }
# A binary without symbols would pass vacuously.
grep -q 'CMeskerDoc::' <<<"$symbols" || { echo "FAIL: no symbols of the job document in $sealcheck"; exit 1; }
window=$(grep 'CWnd::\|CWinApp::\|CFrameWnd::\|CView::' <<<"$symbols")
if [[ -n "$window" ]]; then
  echo "FAIL: sealcheck links $(wc -l <<<"$window") symbols of window code, for example:"
  head -20 <<<"$window"
  exit 1
fi
echo "sealcheck links no window code"
