#!/usr/bin/env bash
# Glass to glass (not part of CI): qvn_host + qvn_admin beside TigerVNC's
# x0vncserver + vncviewer on the same two Xvfb displays, a 200x200 rectangle
# of noise moving at 30 frames per second on the Host's 1920x1080 screen;
# prints one table. The reference comes from the Debian packages
# tigervnc-scraping-server and tigervnc-viewer (./scripts/setup.sh
# --bench-peers); without them only ours is measured. Needs xdotool. Run
# after a RelWithDebInfo build in build/ (or name the build folder); takes
# about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn_host qvn_admin qvn_crypto qvn_glass_to_glass_benchmark
exec "$build/bench/qvn_glass_to_glass_benchmark"
