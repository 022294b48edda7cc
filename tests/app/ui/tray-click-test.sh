#!/usr/bin/env bash
# Runs an in-process test on this X server beside a window manager and a real tray.
set -euo pipefail
tests="$1"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

openbox &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
trayer --edge top --align right --widthtype request &
pids+=($!)
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"panel"' && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$tests"
