#!/usr/bin/env bash
# sealcheck over 2,000 files named one by one by the shell, against one quoted pattern of the
# same files (sealing) and against rhash --crc32 over them (verifying).
# Goals: sealing the named files takes at most 1.5 times the pattern; verifying them at most
# rhash's time.
# Usage: sealcheck_bench [FOLDER]   (default: $TMPDIR or /tmp)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
sealcheck=${SEALCHECK:-$here/sealcheck}
count=${SEALCHECK_BENCH_FILES:-2000}
size=$((128 * 1024))
runs=3
command -v rhash >/dev/null || { echo "rhash is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
[ -x "$sealcheck" ] || { echo "no sealcheck at $sealcheck" >&2; exit 1; }

work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/sealcheck_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Generating $count files of $((size / 1024)) KiB in $work ..."
head -c "$size" /dev/urandom > "$work/block"
for i in $(seq -w 1 "$count"); do
  { printf '%s' "$i"; tail -c +$((${#i} + 1)) "$work/block"; } > "$work/clip$i.avi"
done
rm "$work/block"
files=("$work"/clip*.avi)
cat "${files[@]}" > /dev/null  # into the page cache

now() { date +%s%N; }
# Seconds (in ns) of one run of "$@"; with `unseal` the seals are cut off first, and the dirty
# pages of earlier runs are written out before the clock starts, so each run pays only its own
# writes.
timed() {
  [ "$unseal" = yes ] && truncate -s "$size" "${files[@]}"
  sync
  local t0 t1
  t0=$(now)
  "$@" > /dev/null
  t1=$(now)
  echo $((t1 - t0))
}
min() { [ -z "$1" ] || [ "$2" -lt "$1" ] && echo "$2" || echo "$1"; }

# The two sides of each comparison take turns, so both see the same state of the machine.
named_seal="" pattern_seal="" named_check="" pattern_check="" rhash_crc=""
for _ in $(seq "$runs"); do
  unseal=yes
  named_seal=$(min "$named_seal" "$(timed "$sealcheck" --seal --any-file "${files[@]}")")
  pattern_seal=$(min "$pattern_seal" "$(timed "$sealcheck" --seal --any-file "$work/clip*.avi")")
done
for _ in $(seq "$runs"); do
  unseal=no
  named_check=$(min "$named_check" "$(timed "$sealcheck" "${files[@]}")")
  pattern_check=$(min "$pattern_check" "$(timed "$sealcheck" "$work/clip*.avi")")
  rhash_crc=$(min "$rhash_crc" "$(timed rhash --crc32 "${files[@]}")")
done

# Every file must verify after the runs above.
good=$("$sealcheck" "${files[@]}" | grep -c '^GOOD' || true)
[ "$good" -eq "$count" ] || { echo "only $good of $count files verify" >&2; exit 2; }

row() { awk -v what="$1" -v ns="$2" -v base="$3" -v name="$4" \
  'BEGIN { printf "%-36s %8.3f s  ratio to %s %.2f\n", what, ns / 1e9, name, ns / base }'; }
row "seal, $count files named" "$named_seal" "$pattern_seal" "pattern"
row "seal, one quoted pattern" "$pattern_seal" "$pattern_seal" "pattern"
row "check, $count files named" "$named_check" "$rhash_crc" "rhash"
row "check, one quoted pattern" "$pattern_check" "$rhash_crc" "rhash"
row "rhash --crc32, $count files named" "$rhash_crc" "$rhash_crc" "rhash"
met=$(awk -v a="$named_seal" -v b="$pattern_seal" -v c="$named_check" -v d="$rhash_crc" \
  'BEGIN { print (a <= 1.5 * b && c <= d) ? "met" : "NOT met" }')
echo "goal (named sealing at most 1.5 x the pattern; named checking at most rhash): $met"
