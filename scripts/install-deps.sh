#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# As a non-root user it prints the command to run instead.
set -eu

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev
  libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  zlib1g-dev libisal-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
