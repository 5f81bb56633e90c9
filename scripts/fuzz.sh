#!/usr/bin/env bash
# Runs every fuzz target for a set time from a copy of its seed corpus and prints how many inputs
# each ran. Fails when no target is found, when one does not start or finish its time, and at the
# first finding (a crash, a leak or undefined behaviour), naming the input that caused it.
set -euo pipefail
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$build/fuzz-work"
mkdir -p "$work"
# Undefined behaviour ends the run like a crash, so libFuzzer keeps the input.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

shopt -s nullglob
targets=("$build"/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $build/bin (configure with -DWITH_FUZZ=ON)" >&2
  exit 1
fi

summary=()
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  corpus="$work/$name"
  log="$work/$name.log"
  mkdir -p "$corpus"
  seeds=("$root/tests/fuzz/corpus/$name"/*)
  [ ${#seeds[@]} -gt 0 ] && cp -n "${seeds[@]}" "$corpus"/
  rm -f "$work/$name-"*
  echo "== $name for ${seconds}s"
  status=0
  (cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "$corpus" >"$log" 2>&1) || status=$?
  findings=("$work/$name-"*)
  if [ ${#findings[@]} -gt 0 ] || [ "$status" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 >&2 || tail -20 "$log" >&2
    echo "fuzz: $name failed (exit status $status), finding: ${findings[*]:-none}; log: $log" >&2
    exit 1
  fi
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1 || true)
  if [ -z "$runs" ] || [ -z "$done_line" ]; then
    tail -20 "$log" >&2
    echo "fuzz: $name did not run to its end; log: $log" >&2
    exit 1
  fi
  echo "$name: $runs executions ($done_line)"
  summary+=("$name: $runs executions")
done
echo "== every target ran ${seconds}s without a finding:"
printf '  %s\n' "${summary[@]}"
