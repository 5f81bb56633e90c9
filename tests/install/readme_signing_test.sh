#!/usr/bin/env bash
# The README's "Signing seals" sh block, run as written by sh in a folder of its own with the
# built sealcheck on PATH and a recording to sign: sealcheck finds the signer GOOD, and
# ssh-keygen, with nothing of ours, verifies the signature the block made.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

awk '/^### Signing seals/ { part = 1 } part && /^```sh$/ { on = 1; next } on && /^```$/ { exit } on { print }' \
  "$root/README.md" >"$work/block.sh"
[ -s "$work/block.sh" ] || fail "no sh block under Signing seals"

cd "$work"
# A recording's first bytes (sealcheck seals RIFF AVI files), then noise.
{ printf 'RIFF\0\0\0\0AVI '; head -c 300000 /dev/urandom; } >cam1.avi
PATH="$build/bin:$PATH" SSH_AUTH_SOCK= sh -e block.sh >out.txt 2>err.txt || { cat out.txt err.txt; fail "the block failed"; }
grep -qx "GOOD (station-1)	cam1.avi" out.txt || { cat out.txt err.txt; fail "sealcheck did not find station-1's signature GOOD"; }
grep -q 'Good "quorin-seal" signature for station-1' err.txt out.txt || { cat out.txt err.txt; fail "ssh-keygen did not verify"; }
# And a changed byte is caught by both.
printf 'x' | dd of=cam1.avi bs=1 seek=1000 conv=notrunc 2>/dev/null
if ssh-keygen -Y verify -f allowed_signers -I station-1 -n quorin-seal -s cam1.avi.sig <cam1.avi >/dev/null 2>&1; then
  fail "ssh-keygen verified a changed file"
fi
status=0
"$build/bin/sealcheck" --allowed-signers allowed_signers cam1.avi >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "sealcheck exited $status for a changed file"
echo "the README's signing block signs, and both checkers agree"
