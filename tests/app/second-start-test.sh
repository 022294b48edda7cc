#!/usr/bin/env bash
# A start without a link while the application runs exits 0 and brings the running one's main
# window up: before the window was ever opened, and again after the tray icon closed it.
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
# A visible window of the first instance other than its tray icon, which has the same title.
shown() {
  xdotool search --onlyvisible --pid "$first" --name '^Trellune Pro$' 2>/dev/null | grep -qvx "$((icon))"
}
hidden() { ! shown; }

start_desktop
"$app" &
first=$!
pids+=($first)
icon="$(tray_icon)" || fail "no tray icon"
hidden || fail "a window showed before anything asked for it"

timeout 20 "$app" || fail "the second start did not exit 0"
eventually shown || fail "the second start did not bring up a window that was never opened"

# A loaded machine may still be bringing the window up when the click lands; that click then opens
# it again, so a window still shown after a while gets another click.
for _ in 1 2 3; do
  xdotool mousemove --window "$icon" 5 5 click 1
  eventually hidden && break
done
hidden || fail "the tray icon did not close the window"
timeout 20 "$app" || fail "the third start did not exit 0"
eventually shown || fail "the third start did not bring the closed window back up"
kill -0 "$first" || fail "the first instance ended"
echo "each start without a link brought the running application's window up"
