#!/usr/bin/env bash
# The app and the widget host on one private home, X server and session bus: a click on the widget
# starts work in the app, whose share and reload bring the widget the running entry; a torn shared
# file with a reload leaves that entry; a second click pauses, and an app ended by SIGTERM right
# after that share still sends the reload that shows the paused entry.
#   widget-click-test.sh <trellune-pro> <trellune-widget>   (under dbus-run-session and x-run.sh)
set -euo pipefail
app="$1"
host="$2"
source "$(dirname "$0")/../../app/private-session.sh"
source "$(dirname "$0")/../../app/x-desktop.sh"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
# Services the bus starts for the app (the secret store) get the same private home.
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
fail() {
  echo "FAIL: $*"
  echo "--- shown entries"; cat "$work/trace" 2>/dev/null || true
  echo "--- the widget host's errors"; cat "$work/host.log" 2>/dev/null || true
  echo "--- the app's output"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}
group="$TRELLUNE_HOME/group/groupStorage.plist"

# Whether the last entry the host showed is running or idle, as asked.
shown() {
  python3 - "$work/trace" "$1" <<'PY'
import json, sys
try:
    lines = [l for l in open(sys.argv[1]).read().splitlines() if l.strip()]
    entry = json.loads(lines[-1])
except (OSError, IndexError, ValueError):
    sys.exit(1)
sys.exit(0 if entry["isActive"] == (sys.argv[2] == "running") else 1)
PY
}
# Whether the shared file's timer is in that state (1 running, 2 paused).
shared_timer_state() {
  python3 - "$group" "$1" <<'PY'
import plistlib, sys
def timers(value):
    if isinstance(value, dict):
        if value.get("className") == "KTPomodoroTimer":
            yield value
        for v in value.values():
            yield from timers(v)
    elif isinstance(value, list):
        for v in value:
            yield from timers(v)
try:
    with open(sys.argv[1], "rb") as f:
        states = [t.get("completionState", 0) for t in timers(plistlib.load(f))]
except (OSError, plistlib.InvalidFileException, ValueError):
    sys.exit(1)
sys.exit(0 if states[:1] == [int(sys.argv[2])] else 1)
PY
}
# Polls a condition for up to 30 s: generous for a loaded machine under ASan.
wait_until() { for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done; return 1; }
failed_loads() { grep -c "cannot be read" "$work/host.log" || true; }
more_failed_loads_than() { [ "$(failed_loads)" -gt "$1" ]; }
# Whether the window under the pointer is that one, or the frame the window manager put round it.
pointer_on() {
  local under
  under="$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"
  [ -n "$under" ] && xwininfo -tree -id "$under" | grep -q "$(printf '0x%x ' "$1")"
}
click_widget() {
  xdotool mousemove --window "$window" 85 85
  wait_until pointer_on "$window" || fail "another window covers the widget"
  xdotool click 1
}

start_window_manager

# Started as at login: no window of the app's own comes up over the widget. Its tree equals a new
# root, so it shares no file until the click; its status record says it has started.
"$app" --autostart >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wait_until test -f "$TRELLUNE_HOME/group/syncStatus.plist" || fail "the app did not start"

"$host" --trace >"$work/trace" 2>"$work/host.log" &
host_pid=$!
pids+=($host_pid)
wait_until shown idle || fail "the widget showed no idle entry"
window=""
for _ in $(seq 100); do
  window="$(xdotool search --all --pid "$host_pid" --name "^Trellune Pro$" 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no widget window"

click_widget
wait_until shared_timer_state 1 || fail "the click did not start work in the app"
wait_until shown running || fail "the widget did not show the running entry"

# A file torn in place and a reload: the load fails and the running entry stays.
entries_before="$(wc -l <"$work/trace")"
loads_before="$(failed_loads)"
truncate -s 20 "$group"
dbus-send --session --type=signal /org/trellune/Widget1 org.trellune.Widget1.ReloadAllTimelines
wait_until more_failed_loads_than "$loads_before" || fail "the reload did not reach the widget"
kill -0 "$host_pid" || fail "the widget host ended on a torn file"
[ "$(wc -l <"$work/trace")" = "$entries_before" ] || fail "the torn file changed the widget"
shown running || fail "the torn file replaced the running entry"

click_widget
wait_until shared_timer_state 2 || fail "the second click did not pause"
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the app ended with status $status after SIGTERM"
wait_until shown idle || fail "the widget did not show the paused entry after the app ended"
echo "a click started and paused work; a torn file left the widget's entry; the reload outlived the app"
