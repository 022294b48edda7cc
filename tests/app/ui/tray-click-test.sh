#!/usr/bin/env bash
# Runs an in-process test on this X server beside a window manager and, unless the first argument
# is --no-tray, a real tray. The remaining arguments go to the test program.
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
source "$(dirname "$0")/../x-desktop.sh"

start_window_manager
if [ "$tray" = 1 ]; then start_tray; fi
"$tests" "$@"
