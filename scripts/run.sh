#!/usr/bin/env bash
# Builds the suite and runs a short self-check of the crypto library through
# the programs' binding, printing what it computed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
exec build/bin/qvn_crypto_selfcheck
