#!/usr/bin/env bash
# Starts an installed trellune-pro beside a real tray on an empty home and checks: it names no
# missing resource, its icon sits in the tray, the browsers' manifests it writes name the installed
# native host, and SIGTERM ends it with status 0. Run under an X server (x-run.sh).
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
# A browser's own folder, where the application puts its host's manifest.
mkdir -p "$TRELLUNE_HOME/config/chromium"
fail() { echo "FAIL: $*"; echo "--- its output:"; cat "$work/log"; exit 1; }
touch "$work/log"

start_tray
"$app" >"$work/log" 2>&1 &
pid=$!
pids+=($pid)

icon=""
for _ in $(seq 100); do
  icon="$(xwininfo -root -tree | awk '/"panel"/ {inside=1} inside && /"Trellune Pro": \("trellune-pro"/ {print $1; exit}')"
  [ -n "$icon" ] && break
  kill -0 "$pid" 2>/dev/null || fail "it ended before its tray icon came up"
  sleep 0.2
done
[ -n "$icon" ] || fail "no tray icon"

host="$(dirname "$app")/trellune-blocker-host"
manifest=("$TRELLUNE_HOME"/config/chromium/NativeMessagingHosts/*.json)
[ -f "${manifest[0]}" ] || fail "no native-messaging manifest for Chromium"
named="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["path"])' "${manifest[0]}")"
[ "$named" = "$(realpath "$host")" ] || fail "the manifest names '$named', not the installed host $host"
[ -x "$host" ] || fail "the installed host $host is not executable"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
! grep -Ei 'missing|cannot open' "$work/log" || fail "a resource is missing"
echo "installed application started with every resource, showed its tray icon, named its host, quit on SIGTERM"
