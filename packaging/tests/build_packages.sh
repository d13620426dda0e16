#!/usr/bin/env bash
# Builds the Debian packages of an already built tree into a fresh folder.
#   build_packages.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail
build=$1
output=$2

rm -rf "$output"
mkdir -p "$output"
cpack --config "$build/CPackConfig.cmake" -B "$output"
rm -rf "$output/_CPack_Packages"
ls -l "$output"/*.deb
