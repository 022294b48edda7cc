#!/usr/bin/env bash
# Starts the application beside a real tray on a private home and runtime folder, then checks:
# its icon sits in the tray; a second start hands its link over and exits 0; SIGTERM ends the
# first promptly (well within the 10 s sync fallback).
set -euo pipefail
app="$1"
work="$(mktemp -d)"
export TRELLUNE_HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$TRELLUNE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

trayer --edge top --widthtype request &
pids+=($!)
sleep 1
"$app" &
first=$!
pids+=($first)

tray_icon=""
for _ in $(seq 50); do
  # The icon is the application's window embedded below the tray's own window.
  tray_icon="$(xwininfo -root -tree | awk '/"panel"/ {inside=1} inside && /"trellune-pro": \("trellune-pro"/ {print; exit}')"
  [ -n "$tray_icon" ] && break
  sleep 0.2
done
[ -n "$tray_icon" ] || fail "no tray icon"

timeout 20 "$app" "widget-deeplink://start-work" || fail "the second start did not exit 0"
kill -0 "$first" || fail "the first instance ended"

start=$(date +%s%N)
kill -TERM "$first"
status=0
wait "$first" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
[ "$elapsed_ms" -lt 5000 ] || fail "SIGTERM took ${elapsed_ms} ms"
echo "tray icon shown, link handed over, quit in ${elapsed_ms} ms"
