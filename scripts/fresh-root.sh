#!/usr/bin/env bash
# The README's two commands, `make demo` and `make test`, in a fresh minimal Debian root made
# from this machine's own package sources (mmdebstrap --variant=apt, with git, make and sudo),
# on a clean clone of this repository's HEAD, as root; then `make debs`, and the packages
# installed there with apt. A package that scripts/install-deps.sh forgets fails here, and so
# does a test that the fresh root has to skip or a package that does not install.
# Needs root and mmdebstrap; the root lives in a temporary folder and goes at the end.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
suite=${FRESH_ROOT_SUITE:-bookworm}
log=${FRESH_ROOT_LOG:-$repo/fresh-root.log}
# The README's commands as written, with make's own number of jobs unless FRESH_ROOT_JOBS says.
jobs=${FRESH_ROOT_JOBS:+ JOBS=$FRESH_ROOT_JOBS}

[ "$(id -u)" -eq 0 ] || { echo "fresh root: needs root (mmdebstrap makes the root as root)" >&2; exit 2; }
command -v mmdebstrap >/dev/null || { echo "fresh root: mmdebstrap is not installed" >&2; exit 2; }

# This machine's package sources, and the apt settings that reach them (a proxy, index options).
sources=()
[ -s /etc/apt/sources.list ] && grep -q '^[[:space:]]*deb' /etc/apt/sources.list && sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do [ -s "$f" ] && sources+=("$f"); done
[ ${#sources[@]} -gt 0 ] || { echo "fresh root: this machine has no package sources" >&2; exit 2; }
aptopts=()
for f in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
  [ -f "$f" ] && grep -q 'Acquire' "$f" && aptopts+=(--aptopt="$f")
done

commit=$(git -C "$repo" rev-parse HEAD)
started=$(date +%s)
elapsed() { echo "$(( $(date +%s) - started )) s"; }
echo "== fresh root: $suite from ${sources[*]}, commit $commit (its output in $log)"

# The root's /dev holds no loop devices (nothing makes them there), which the power-cut tests'
# disks need: the kernel's first 64 and its loop-control are made by hand.
# A command run in the root's clone, with a plain environment; the log keeps what it prints.
step() { printf '%s' "chroot \"\$1\" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -c 'cd /root/src && $1'"; }
status=0
# ca-certificates, for sources reached over https.
mmdebstrap --variant=apt --include=git,make,sudo,ca-certificates "${aptopts[@]}" \
  --customize-hook="git clone --quiet \"file://$repo\" \"\$1/root/src\" && git -C \"\$1/root/src\" checkout --quiet $commit" \
  --customize-hook='for i in $(seq 0 63); do mknod -m 660 "$1/dev/loop$i" b 7 "$i"; done; mknod -m 660 "$1/dev/loop-control" c 10 237' \
  --customize-hook="$(step "make demo$jobs >demo.txt 2>&1; s=\$?; cat demo.txt; exit \$s")" \
  --customize-hook="$(step "make test$jobs 2>&1 | tee test.txt; exit \${PIPESTATUS[0]}")" \
  --customize-hook="$(step "make debs$jobs >debs.txt 2>&1 && apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends ./build/debs/*.deb >>debs.txt 2>&1 && /usr/bin/sealcheck --version; s=\$?; [ \$s -eq 0 ] || tail -n 40 debs.txt; exit \$s")" \
  --customize-hook="copy-out /root/src/demo.txt /root/src/test.txt \"$(dirname "$log")\"" \
  "$suite" /dev/null "${sources[@]}" >"$log" 2>&1 || status=$?
mv -f "$(dirname "$log")/demo.txt" "$log.demo" 2>/dev/null || true
mv -f "$(dirname "$log")/test.txt" "$log.test" 2>/dev/null || true

fail() {
  echo "fresh root: $* (after $(elapsed)); the last lines of $log:"
  tail -n 40 "$log"
  exit 1
}
[ "$status" -eq 0 ] || fail "a step failed"
grep -q '^GOOD   cam2.avi: ' "$log.demo" || fail "make demo did not show both recordings GOOD"
skipped=$(grep -E '\*\*\*Skipped|\(Skipped\)' "$log.test" | sed 's/^[[:space:]]*//' | sort -u || true)
[ -z "$skipped" ] || fail "tests skipped in the fresh root (a missing package?): $skipped"
grep -E '^[0-9]+% tests passed' "$log.test"
echo "fresh root: make demo and make test passed in $(elapsed)"
