#!/usr/bin/env bash
# Many Hosts from one Admin (not part of CI): 100 real qvn_host processes,
# one `qvnctl status` over all of them (wall time, three rounds), then 100
# authenticated idle connections in one process for 10 s (its CPU share).
# Run after the README's build (./scripts/run.sh or a RelWithDebInfo build in
# build/); takes about a minute and some 2 GB of memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvnctl qvn_admin_hosts_benchmark
exec "$build/bench/qvn_admin_hosts_benchmark"
