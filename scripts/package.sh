#!/usr/bin/env bash
# Builds the suite and its three Debian packages into build/packages/:
#   quorvane-control-common_<version>_<arch>.deb  library, help page, icons
#   quorvane-control-host_<version>_<arch>.deb    qvn_host, QVN_HostConfig
#   quorvane-control-admin_<version>_<arch>.deb   qvn_admin, qvnctl
# Install them with `apt install ./build/packages/<file>.deb` (see README).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
rm -rf build/packages
cpack --config build/CPackConfig.cmake -B build/packages
rm -rf build/packages/_CPack_Packages
ls -l build/packages/*.deb
