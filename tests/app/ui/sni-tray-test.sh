#!/usr/bin/env bash
# Runs an in-process test on this X server with a StatusNotifierItem host (tests/app/ui/sni-host.py)
# on a private session bus and no XEmbed tray. The arguments are the test program and its own.
set -euo pipefail
host="$(cd "$(dirname "$0")" && pwd)/sni-host.py"
if [ -z "${TRELLUNE_SNI_HOST:-}" ]; then
  exec env TRELLUNE_SNI_HOST="$host" dbus-run-session -- bash "$0" "$@"
fi
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

/usr/bin/python3 "$host" watch &
pids+=($!)
for _ in $(seq 100); do /usr/bin/python3 "$host" ready && break; sleep 0.1; done
/usr/bin/python3 "$host" ready || { echo "FAIL: the StatusNotifierItem host did not come up" >&2; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
