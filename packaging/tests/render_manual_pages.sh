#!/usr/bin/env bash
# Renders each manual page as man would show it; any warning of the
# formatter fails the check.
#   render_manual_pages.sh PAGE...
set -euo pipefail
(($#)) || { echo "no manual pages given" >&2; exit 1; }

status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null) || {
        echo "$page: man failed" >&2
        status=1
    }
    if [[ -n "$warnings" ]]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    fi
    # The NAME section must be one that whatis and apropos can read.
    lexgrog "$page" > /dev/null || { echo "$page: NAME section unreadable" >&2; status=1; }
done
exit "$status"
