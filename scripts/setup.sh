#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, test and run.
# Safe to run again: when everything is present it changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev zlib1g-dev libsimpleini-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xtest0-dev libxcb-damage0-dev libxcb-xfixes0-dev
  libsystemd-dev systemd
  xvfb xauth x11-xserver-utils x11-utils
  xdotool openbox
  x11-apps
  python3 clang-format
  nlohmann-json3-dev
  libpng-dev
  libdeflate-dev
  debootstrap desktop-file-utils go-md2man gzip librsvg2-bin lintian man-db
)

# The reference peers of bench/peer_benchmark.sh and
# bench/glass_to_glass_benchmark.sh, only when asked for:
# ./scripts/setup.sh --bench-peers
if [[ "${1:-}" == "--bench-peers" ]]; then
  packages+=(tigervnc-scraping-server tigervnc-viewer)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); else sudo=(); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
fi
