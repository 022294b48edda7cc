#!/usr/bin/env bash
# A start without a link while the application runs exits 0 and brings the running one's main
# window up: before the window was ever opened, and again after the tray icon closed it.
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
# The first instance's main window is up. Its tray icon and its help tip carry the same title, and
# the tip stays up after the window closes until the next click.
shown() { managed_window "$first" "Trellune Pro" >/dev/null; }
hidden() { ! shown; }

start_desktop
# Started as at login, so it opens no window by itself: one opened 1.5 s after the start stood in
# for the second start's, whose opening, half a second after the hand-over, then undid the close.
"$app" --autostart &
first=$!
pids+=($first)
icon="$(tray_icon)" || fail "no tray icon"
hidden || fail "a window showed before anything asked for it"

hand_over "$app" || fail "the second start did not exit 0"
eventually shown || fail "the second start did not bring up a window that was never opened"

# Clicked as soon as the window is up: its taking the focus once counted as an activation, whose
# opening of the window half a second on undid this close.
xdotool mousemove --window "$icon" 5 5 click 1
eventually hidden || fail "the tray icon did not close the window"
for _ in $(seq 15); do hidden || fail "the window opened again by itself"; sleep 0.1; done
hand_over "$app" || fail "the third start did not exit 0"
eventually shown || fail "the third start did not bring the closed window back up"
kill -0 "$first" || fail "the first instance ended"
echo "each start without a link brought the running application's window up"
