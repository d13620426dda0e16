#!/bin/bash
# Runs inside the throw-away Debian 12 root of chroot_install_test.sh.
set -euo pipefail
debs=(/tmp/debs/*.deb)
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb --field "$deb" Package)"); done

step() { echo "== $*"; }
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Every path outside the package manager's own state, with its type and mode.
snapshot() {
    find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /run -o -path /tmp \
        -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) \
        -prune -o -printf '%y %m %p\n' | sort
}

# /etc with the contents of its files.
etc_snapshot() {
    find /etc -xdev -printf '%y %m %p\n' | sort
    find /etc -xdev -type f -exec md5sum {} + | sort -k 2
}

# Polls a condition for up to 10 s.
wait_for() {
    for _ in $(seq 100); do
        if "$@" 2> /dev/null; then return 0; fi
        sleep 0.1
    done
    return 1
}

port_open() { (exec 3<> "/dev/tcp/127.0.0.1/$port"); }

# The root shares the machine's network: a port below the range that the
# kernel hands out for port 0, on which nothing listens.
pick_free_port() {
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 12000))
        if ! port_open 2> /dev/null; then return 0; fi
    done
    fail "no free port found"
}
host_ended() { ! kill -0 "$host_pid"; }

apt-get update -q || echo "apt-get update failed; using the package lists of the cached root"
# The unit folder exists on every systemd computer; the minimal root lacks it.
mkdir -p /etc/systemd/system

step "download the dependencies"
if ! apt-get install -y -q --no-install-recommends --download-only "${debs[@]}" > /tmp/download.out 2>&1; then
    cat /tmp/download.out
    if grep -Eq 'Failed to fetch|Temporary failure resolving|Could not resolve|Unable to connect' \
        /tmp/download.out; then
        echo "SKIPPED: the dependencies could not be downloaded (no network?)" >&2
        exit 77
    fi
    fail "apt cannot satisfy the packages' dependencies"
fi

step "install the packages with their dependencies, then purge them"
apt-get install -y -q --no-install-recommends "${debs[@]}"
apt-get purge -y -q "${names[@]}"
leftovers=$(snapshot | grep -i quorvane || true)
[[ -z $leftovers ]] || fail "left after purging a fresh install: $leftovers"
snapshot > /tmp/before-install

step "install again"
apt-get install -y -q --no-install-recommends "${debs[@]}"
etc_snapshot > /tmp/etc-installed

step "the commands and their manual pages"
for name in "${names[@]}"; do
    for command in $(dpkg -L "$name" | grep '^/usr/bin/'); do
        "$command" --version || fail "$command --version"
        page=$(basename "$command")
        man -P cat "$page" | grep -q '^SYNOPSIS' || fail "man $page"
    done
done

pick_free_port
step "qvn_host from /usr/bin answers on port $port"
mkdir -p /etc/quorvane-control
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Haldrenix\\Quorvane Control\\QVN-Host]\n"LogFile_Use"=dword:00000001\n"TCPPortNumber"=dword:%08x\n\n' \
    "$port" > /etc/quorvane-control/HKEY_LOCAL_MACHINE.reg
chmod 600 /etc/quorvane-control/HKEY_LOCAL_MACHINE.reg
[[ $(command -v qvn_host) == /usr/bin/qvn_host ]] || fail "qvn_host is not in /usr/bin"
qvn_host > /tmp/host.out 2>&1 &
host_pid=$!
wait_for port_open || fail "qvn_host does not listen on $port: $(cat /tmp/host.out)"
if command -v qvnctl > /dev/null; then
    qvnctl --timeout 10 status "127.0.0.1:$port" | tee /tmp/status.out ||
        fail "qvnctl status failed"
    grep -q 'successfully connected' /tmp/status.out || fail "qvnctl status: no connection"
fi

step "install the service (systemctl stands aside in this root)"
QVN_SYSTEMCTL=/bin/true qvn_host /install /silent || fail "qvn_host /install"
[[ -f /etc/systemd/system/QVN-Host.service ]] || fail "no unit after /install"

step "stop the Host"
qvn_host /remove
wait_for host_ended || fail "qvn_host did not end after /remove"
[[ -s /usr/lib/quorvane-control/qvn-host.log ]] || fail "the Host wrote no log"

step "remove the Host package"
QVN_SYSTEMCTL=/bin/true apt-get remove -y -q quorvane-control-host
[[ ! -e /etc/systemd/system/QVN-Host.service ]] || fail "the unit outlived the package"
changed=$(diff /tmp/etc-installed <(etc_snapshot) | grep '^[<>]' | grep -v ' /etc/quorvane-control' || true)
[[ -z $changed ]] || fail "removing the Host changed /etc beyond its settings: $changed"
for kept in /etc/quorvane-control/HKEY_LOCAL_MACHINE.reg /usr/lib/quorvane-control/qvn-host.ini \
    /usr/lib/quorvane-control/qvn-host.log; do
    [[ -e $kept ]] || fail "removing the Host deleted $kept"
done

step "purge every package"
apt-get purge -y -q "${names[@]}"
left=$(diff /tmp/before-install <(snapshot) || true)
[[ -z $left ]] || fail "purging left: $left"
echo "install, run, remove and purge: all passed"
