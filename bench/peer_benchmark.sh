#!/usr/bin/env bash
# The Host beside TigerVNC's x0vncserver (not part of CI): each on its own
# 1920x1080 Xvfb, a 200x200 rectangle of noise moving at 30 frames per
# second; prints one table. x0vncserver comes from the Debian package
# tigervnc-scraping-server (./scripts/setup.sh --bench-peers); without it
# only the Host is measured. Run after a RelWithDebInfo build in build/ (or
# name the build folder); takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_crypto qvn_peer_benchmark
exec "$build/bench/qvn_peer_benchmark"
