#!/usr/bin/env bash
# Builds the suite, runs a short self-check of the crypto library through the
# programs' binding, then shows the product: a real Host listening on port
# 5279 on a private Xvfb with a ticking clock on its screen, and the Admin
# Module on your display with that Host ("demo-host") in its address book.
# Without a display it runs qvnctl status and qvnctl screenshot against the
# Host instead and says where the picture is. Every file lives under build/
# (run-host/ for the Host, run-admin/ for the Admin), so nothing of the
# system is touched; the Host's event log is shown here as it grows. Closing
# the Admin (or Ctrl+C) stops everything. Power commands from a console are
# only printed unless QVN_POWER_COMMAND names a program to run instead.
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

# The user's display, when there is one, shows the Admin; the Host always
# gets a private Xvfb of its own.
user_display=""
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo > /dev/null 2>&1; then
  user_display=$DISPLAY
fi
exec 3< <(exec setsid Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x800x24 2> /dev/null)
pids+=($!)
read -r display_number <&3
host_display=:$display_number
DISPLAY=$host_display xclock -update 1 -geometry 360x360+460+220 > /dev/null 2>&1 &
pids+=($!)

touch "$world/logs/qvn-host.log"
tail -n 0 -F "$world/logs/qvn-host.log" &
pids+=($!)

echo "run: starting the Host on port 5279 (its own display $host_display)"
DISPLAY=$host_display build/bin/qvn_host &
host_pid=$!
pids+=($host_pid)
for _ in $(seq 50); do
  (exec 4<> /dev/tcp/127.0.0.1/5279) 2> /dev/null && break
  sleep 0.1
done

# The Admin's own folders: its settings (no Master Key asked, so the window
# comes up at once) and an address book holding the Host.
admin=$PWD/build/run-admin
mkdir -p "$admin"/{data,runtime}
[[ -f "$admin/data/qvn-admin.ini" ]] || printf '[Master Key]\nMasterKey_Flag=0\n' > "$admin/data/qvn-admin.ini"
[[ -f "$admin/data/qvn-addressBook.ini" ]] ||
  printf '[WorkStation0]\nDisplayName=demo-host\nAddress=127.0.0.1\nPort=5279\n' > "$admin/data/qvn-addressBook.ini"
export QVN_DATA_DIR=$admin/data QVN_RUNTIME_DIR=$admin/runtime

if [[ -n "$user_display" ]]; then
  echo "run: starting the Admin Module on $user_display; double-click \"demo-host\" to connect, F4 to watch its screen"
  DISPLAY=$user_display build/bin/qvn_admin || true
  exit 0
fi

echo "run: no display for the Admin Module; asking the Host through qvnctl instead"
status=0
build/bin/qvnctl status demo-host || status=$?
build/bin/qvnctl screenshot demo-host --output "$admin/demo-host.png" || status=$?
[[ -f "$admin/demo-host.png" ]] && echo "run: the Host's screen is in $admin/demo-host.png"
sleep 0.2  # let the last log lines reach the terminal
exit "$status"
