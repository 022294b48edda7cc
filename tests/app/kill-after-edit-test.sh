#!/usr/bin/env bash
# Starts the application beside a window manager and a tray on a private home, adds a task
# through the keyboard, waits until the working copy holds it (the debounced save writes it about a
# second later; no sync or quit runs) and kills it with SIGKILL: a new start must find the task.
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
title="Written within two seconds"
task_in_working_copy() { python3 "$(dirname "$0")/plist-query.py" "$working_copy" title "$title"; }

start_desktop
"$app" &
first=$!
pids+=($first)
open_window "$first" >/dev/null || fail "no window"
# Typed into the focused window: the new task's title editor opens on the shortcut itself.
xdotool key ctrl+n
xdotool type --delay 20 "$title"
xdotool key Return
# Generous for a loaded machine; the save's delay itself is measured by the benches, not here.
eventually task_in_working_copy || true
kill -9 "$first"
wait "$first" 2>/dev/null || true
task_in_working_copy || fail "the added task did not reach the working copy before the kill"

"$app" &
second=$!
pids+=($second)
open_window "$second" >/dev/null || fail "no window on the second start"
kill -TERM "$second"
wait "$second" || fail "the second start did not end cleanly"
task_in_working_copy || fail "the second start lost the task"
echo "the task saved before SIGKILL was found by the next start"
