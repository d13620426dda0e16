#!/usr/bin/env bash
# Installs, runs and removes the packages in a throw-away minimal Debian 12
# root, as an administrator would on a fresh computer:
#   - apt installs the three packages with the dependencies they declare;
#   - qvn_host from /usr/bin starts and answers qvnctl status (while qvnctl
#     is not built, a plain connection to its port); man pages work;
#   - removing the Host package uninstalls a service that qvn_host installed
#     and leaves /etc as it was apart from the settings;
#   - purging leaves nothing behind.
# The pristine root (debootstrap --variant=minbase bookworm) and the
# downloaded packages are cached in CACHE_DIR; each run works on a copy. When
# the root cannot be made or given its dependencies (not root, no
# debootstrap, no network) the test ends with exit code 77, which ctest
# reports as skipped.
#   chroot_install_test.sh PACKAGES_DIR CACHE_DIR
set -euo pipefail
packages=$(realpath "$1")
cache=$2
mirror=${QVN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${QVN_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
here=$(dirname "$(realpath "$0")")

skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

[[ $(id -u) -eq 0 ]] || skip "creating the Debian 12 root needs root"
for tool in debootstrap unshare chroot; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done
compgen -G "$packages/*.deb" > /dev/null || { echo "no packages in $packages" >&2; exit 1; }

mkdir -p "$cache/apt-archives/partial"
cache=$(realpath "$cache")
base=$cache/base
if [[ ! -e $base/.complete ]]; then
    echo "creating a minimal Debian 12 root in $base (once; it is cached)"
    rm -rf "$base" "$base.partial"
    debootstrap --variant=minbase --include=man-db --cache-dir="$cache/apt-archives" \
        bookworm "$base.partial" "$mirror" > "$cache/debootstrap.log" 2>&1 || {
        tail -n 5 "$cache/debootstrap.log" >&2
        rm -rf "$base.partial"
        skip "debootstrap could not create the root (see $cache/debootstrap.log)"
    }
    cat > "$base.partial/etc/apt/sources.list" << SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
SOURCES
    # Nothing that a package brings may start a daemon inside the root.
    printf '#!/bin/sh\nexit 101\n' > "$base.partial/usr/sbin/policy-rc.d"
    chmod 755 "$base.partial/usr/sbin/policy-rc.d"
    touch "$base.partial/.complete"
    mv "$base.partial" "$base"
fi

root=$cache/root
rm -rf "$root"
trap 'rm -rf "$root"' EXIT
cp -a "$base" "$root"
mkdir -p "$root/tmp/debs"
cp "$packages"/*.deb "$root/tmp/debs/"
cp "$here/chroot_scenario.sh" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The mounts live in a private mount namespace and end with it.
unshare --mount --propagation private -- /bin/sh -euc '
    root=$1 archives=$2
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/run"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive /bin/bash /tmp/chroot_scenario.sh
' chroot-test "$root" "$cache/apt-archives"
