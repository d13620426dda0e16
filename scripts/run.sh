#!/usr/bin/env bash
# Builds the suite, runs a short self-check of the crypto library through the
# programs' binding, then starts a real Host listening on port 5279. Its
# settings, data and runtime files live in build/run-host/, so nothing of the
# system is touched; its event log is shown here as it grows. It uses the
# current X display, or a private Xvfb (stopped with the Host) when there is
# none. Ctrl+C stops the Host. Power commands from a console are only printed
# unless QVN_POWER_COMMAND names a program to run instead.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/bin/qvn_crypto_selfcheck

world=$PWD/build/run-host
mkdir -p "$world"/{registry,data,runtime,logs}
export QVN_REGISTRY_DIR=$world/registry QVN_DATA_DIR=$world/data QVN_RUNTIME_DIR=$world/runtime

printf '#!/bin/sh\necho "qvn_host would now run its power command: $1" >&2\n' > "$world/power-command"
chmod +x "$world/power-command"
export QVN_POWER_COMMAND=${QVN_POWER_COMMAND:-$world/power-command}

# The Host reads the machine-wide hive while qvn-host.ini does not say
# otherwise: log every event into build/run-host/logs, listen on 5279.
cat > "$QVN_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg" <<HIVE
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Haldrenix\\Quorvane Control\\QVN-Host]
"LogFile_Use"=dword:00000001
"LogFile_path"="$world/logs"
"TCPPortNumber"=dword:0000149f

HIVE

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo > /dev/null 2>&1; then
  exec 3< <(exec setsid Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x800x24 2> /dev/null)
  pids+=($!)
  read -r display_number <&3
  export DISPLAY=:$display_number
  echo "run: no X display; started Xvfb on $DISPLAY"
fi

touch "$world/logs/qvn-host.log"
tail -n 0 -F "$world/logs/qvn-host.log" &
pids+=($!)

echo "run: starting the Host on port 5279 (display $DISPLAY); Ctrl+C stops it"
status=0
build/bin/qvn_host || status=$?
sleep 0.2  # let the last log lines reach the terminal
exit "$status"
