#!/usr/bin/env bash
# Load on a real qvn_host (not part of CI): 200 authenticated idle consoles
# held for 30 s (the Host's CPU share), a burst of 1000 connection attempts
# (how many got their Challenge), and the Host's descriptors and memory
# before, during and after. Run after the README's build (./scripts/run.sh
# or a RelWithDebInfo build in build/); takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_host_benchmark
exec "$build/bench/qvn_host_benchmark" --benchmark_counters_tabular=true
