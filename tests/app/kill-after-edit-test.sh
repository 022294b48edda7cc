#!/usr/bin/env bash
# Starts the application beside a window manager and a tray on a private home, adds a task
# through the keyboard, waits until the working copy holds it (the debounced save writes it about a
# second later; no sync or quit runs) and kills it with SIGKILL: a new start must find the task.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
export TRELLUNE_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -p "$TRELLUNE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
title="Written within two seconds"

# Whether a task of that title is in the working copy.
task_in_working_copy() {
  python3 - "$TRELLUNE_HOME/Documents/SANDBOX_ITEM_v_6.plist" "$title" <<'PY'
import plistlib, sys
def found(value):
    if isinstance(value, dict):
        return value.get("title") == sys.argv[2] or any(found(v) for v in value.values())
    if isinstance(value, list):
        return any(found(v) for v in value)
    return False
try:
    with open(sys.argv[1], "rb") as f:
        sys.exit(0 if found(plistlib.load(f)) else 1)
except (OSError, plistlib.InvalidFileException):
    sys.exit(1)
PY
}

# Opens the application's window with a click on its tray icon and waits for its focus.
open_window() {
  local icon="" window=""
  for _ in $(seq 100); do
    icon="$(xwininfo -root -tree | awk '/"panel"/ {inside=1} inside && /"Trellune Pro": \("trellune-pro"/ {print $1; exit}')"
    [ -n "$icon" ] && break
    sleep 0.1
  done
  [ -n "$icon" ] || return 1
  xdotool mousemove --window "$icon" 5 5 click 1
  for _ in $(seq 100); do
    window="$(xdotool getwindowfocus 2>/dev/null || true)"
    if [ -n "$window" ] && [ "$(xdotool getwindowpid "$window" 2>/dev/null || true)" = "$1" ] &&
       [ "$(xdotool getwindowname "$window")" = "Trellune Pro" ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

openbox &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
trayer --edge top --align right --widthtype request &
pids+=($!)
for _ in $(seq 50); do xwininfo -root -tree | grep -q '"panel"' && break; sleep 0.1; done

"$app" &
first=$!
pids+=($first)
open_window "$first" || fail "no window"
# Typed into the focused window: the new task's title editor opens on the shortcut itself.
xdotool key ctrl+n
xdotool type --delay 20 "$title"
xdotool key Return
# Generous for a loaded machine; the save's delay itself is measured by the benches, not here.
for _ in $(seq 300); do task_in_working_copy && break; sleep 0.1; done
kill -9 "$first"
wait "$first" 2>/dev/null || true
task_in_working_copy || fail "the added task did not reach the working copy before the kill"

"$app" &
second=$!
pids+=($second)
open_window "$second" || fail "no window on the second start"
kill -TERM "$second"
wait "$second" || fail "the second start did not end cleanly"
task_in_working_copy || fail "the second start lost the task"
echo "the task saved before SIGKILL was found by the next start"
