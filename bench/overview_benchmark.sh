#!/usr/bin/env bash
# The overview with 30 real Hosts on 1024x768 Xvfbs, 10 with a moving
# rectangle (not part of CI): the Admin's CPU, memory and received octets,
# and the delay until a change shows on its tile. Run after a RelWithDebInfo
# build in build/; takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_overview_benchmark
exec "$build/bench/qvn_overview_benchmark"
