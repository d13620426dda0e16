#!/usr/bin/env bash
# The Admin program with 200 Hosts in its book (not part of CI): 100 real
# qvn_host processes and 100 silent addresses, Connect on all at once.
# Run after the README's build (./scripts/run.sh or a RelWithDebInfo build in
# build/); takes about a minute and some 2 GB of memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_admin_window_benchmark
exec "$build/bench/qvn_admin_window_benchmark"
