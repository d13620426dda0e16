#!/usr/bin/env bash
# Figures of the screen path (not part of CI), side by side in one run on a
# private 1920x1080 Xvfb: a real qvn_host watched by one console on a quiet
# screen (time to the first frame, the Host's CPU over 20 s), a 200x200
# rectangle moving at 30 frames per second (delay from the change on the X
# server to the complete band at the console, bytes per second, CPU), tile
# capture, and the Host's compressor against zlib level 1 on captured
# bands. Run after a RelWithDebInfo build in build/
# (or name the build folder); takes about a minute and a half.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_crypto qvn_screen_benchmark
exec "$build/bench/qvn_screen_benchmark" --benchmark_counters_tabular=true
