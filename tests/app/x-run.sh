#!/bin/bash
# Runs a command on a private Xvfb: x-run.sh [--screen WxHxD] <command> [args...]
# Xvfb chooses a free display itself (-displayfd), so X tests running side by side never end up on
# one server, as two `xvfb-run -a` starting at once can.
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = --screen ]; then screen="$2"; shift 2; fi

dir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT

for _ in $(seq 300); do
  grep -qs '^[0-9][0-9]*$' "$dir/display" && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$dir/display" || { echo "Xvfb gave no display" >&2; exit 1; }

status=0
DISPLAY=":$(cat "$dir/display")" "$@" || status=$?
exit "$status"
