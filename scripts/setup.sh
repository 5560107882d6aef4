#!/usr/bin/env bash
# Installs the Debian packages that Tansu builds, tests and runs with.
# Runs "apt-get update" only when something is missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  g++ libtsan2 make cmake pkg-config git ca-certificates
  qt6-base-dev qt6-multimedia-dev qt6-positioning-dev libgl-dev
  libxml2-dev libplist-dev libzxing-dev
  libcpp-httplib-dev libsqlite3-dev libfmt-dev libmd-dev libcairo2-dev
  libprotobuf-dev protobuf-compiler
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei qrencode
  python3-zeep
  lua5.4 bwbasic yabasic
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
