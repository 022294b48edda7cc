#!/usr/bin/env bash
# Runs the in-process status item tests on this X server beside a window manager and, unless the
# first argument is --no-tray, a real tray. The remaining arguments go to the tests.
set -euo pipefail
tray=1
if [ "${1:-}" = "--no-tray" ]; then
  tray=0
  shift
fi
tests="$1"
shift
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

openbox &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
if [ "$tray" = 1 ]; then
  trayer --edge top --align right --widthtype request &
  pids+=($!)
  for _ in $(seq 50); do xwininfo -root -tree | grep -q '"panel"' && break; sleep 0.1; done
fi

QT_QPA_PLATFORM=xcb "$tests" "$@"
