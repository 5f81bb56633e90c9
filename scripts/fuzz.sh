#!/usr/bin/env bash
# Runs every fuzz target for a set time from a copy of its seed corpus; stops at the first finding.
set -euo pipefail
build=$1
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(cd "$build" && pwd)/fuzz-work"
mkdir -p "$work"
for target in "$build"/bin/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp -n "$root/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  echo "== $name for ${seconds}s"
  (cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/$name-" "$corpus" 2>&1 \
    | grep -E 'stat::number_of_executed_units|Done|ERROR|SUMMARY|crash-|leak-' || true)
  if ls "$work/$name-"* >/dev/null 2>&1; then echo "finding for $name: $(ls "$work/$name-"*)"; exit 1; fi
done
