#!/usr/bin/env bash
# Starts an installed trellune-widget on an empty home and checks that it answers its version, lists
# its widget, and shows an entry in its window. Run under an X server (x-run.sh).
set -euo pipefail
host="$1"
version="$2"
source "$(dirname "$0")/../../app/private-session.sh"
fail() { echo "FAIL: $*"; echo "--- its errors:"; cat "$work/log"; exit 1; }
touch "$work/log"

[ "$(env -u DISPLAY "$host" --version)" = "trellune-widget $version" ] || fail "it does not say version $version"
env -u DISPLAY "$host" --list | grep -qF '"Trellune Pro"' || fail "--list does not name the widget"

"$host" --trace >"$work/trace" 2>"$work/log" &
pid=$!
pids+=($pid)
for _ in $(seq 150); do
  [ -s "$work/trace" ] && break
  kill -0 "$pid" 2>/dev/null || fail "it ended before it showed an entry"
  sleep 0.2
done
[ -s "$work/trace" ] || fail "it showed no entry"
for _ in $(seq 100); do
  xdotool search --all --pid "$pid" --name "^Trellune Pro$" >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --all --pid "$pid" --name "^Trellune Pro$" >/dev/null || fail "no widget window"
echo "installed widget host answered its version and showed an entry in its window"
