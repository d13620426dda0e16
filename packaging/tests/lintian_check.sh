#!/usr/bin/env bash
# Checks every package of a folder with lintian: any error fails; warnings
# are printed (each one kept is explained in the packaging notes).
#   lintian_check.sh PACKAGES_DIR
set -euo pipefail
shopt -s nullglob
packages=("$1"/*.deb)
((${#packages[@]})) || { echo "no packages in $1" >&2; exit 1; }

# The packages are built outside a Debian source tree, so lintian sees no
# source package; it runs as root in CI, which it merely frowns upon.
lintian --fail-on error --tag-display-limit 0 "${packages[@]}"
