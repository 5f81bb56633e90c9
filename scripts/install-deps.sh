#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (and any named as
# arguments), when any is missing. A non-root user gets them through sudo when it asks for no
# password; otherwise the command to run is printed instead.
set -eu

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev
  libavcodec-dev libavformat-dev libavutil-dev libyuv-dev ffmpeg
  zlib1g-dev libisal-dev
  rhash
  libgtest-dev
  xvfb xauth openbox x11-utils
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
  # readers nobody here wrote, which the tests judge recordings, seals and packages with
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  mediainfo mkvtoolnix strace e2fsprogs lintian desktop-file-utils file man-db jq
  # the packages' making (debhelper) and what their tests judge them with
  debhelper bash-completion appstream
  # losetup and mount, for the loop-device disks of the power-cut tests
  mount
  # seal signatures: OpenSSL for the cryptography; ssh-keygen, ssh-agent and ssh-add judge them
  libssl-dev openssh-client
  # the source of a locale of its own, which the file search's order is judged in
  locales
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

run=()
if [ "$(id -u)" -ne 0 ]; then
  # Without root: sudo when it needs no password (as on build machines), else say what to run.
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run=(sudo -n)
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 0
  fi
fi

# apt's thousands of lines go to a log, shown (its end) only when the install fails.
log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX")
echo "== Installing ${#missing[@]} Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! { "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update &&
       "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
         --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "install-deps: the install failed; apt's whole output is in $log" >&2
  exit 1
fi
rm -f "$log"
