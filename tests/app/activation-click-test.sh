#!/usr/bin/env bash
# The settings window taking the keyboard back while the main window is closed is an activation:
# the main window opens half a second later. Clicks on the tray icon within that half second (the
# window opened, then closed again) are the user's word: the window stays closed, also when the
# window a click opened takes the keyboard only after the click that closed it. The settings window
# taking the keyboard just after a click on the tray icon is an activation all the same. The window
# a click opened after another program took the keyboard stays open, however late the application
# learns that the keyboard left it.
#   activation-click-test.sh <trellune-pro>   (under x-run.sh)
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() {
  echo "FAIL: $*"
  echo "--- the app's output"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}
# The main window is up: framed by the window manager (the tray icon and the help tip carry the
# same title, but are never framed).
shown() { managed_window "$pid" "Trellune Pro" >/dev/null; }
hidden() { ! shown; }

start_desktop
# Started as at login: it opens no window by itself.
"$app" --autostart >>"$work/app.log" 2>&1 &
pid=$!
pids+=($pid)
icon="$(tray_icon)" || fail "no tray icon"
tray_click="mousemove --window $icon 5 5 click 1"
# The window manager frames the window a click mapped for a moment even when a second click has
# withdrawn it already, and lists it meanwhile: only a window that stays up was opened again.
stays_hidden() {
  for _ in $(seq 20); do
    hidden || eventually hidden || fail "the main window opened again by itself"
    sleep 0.1
  done
}

# The window's first opening, slow under the sanitizers, took the keyboard only after a second
# click had closed it, and that late activation opened it again half a second on.
xdotool $tray_click sleep 0.15 $tray_click
eventually hidden || fail "the second click did not close the main window"
stays_hidden
open_window "$pid" >/dev/null || fail "no main window"
xdotool key ctrl+comma
settings="$(wait_for_focus "$pid" "Settings — Trellune Pro")" || fail "no settings window"
eval "$(xdotool getwindowgeometry --shell "$settings")"
xdotool mousemove --window "$icon" 5 5 click 1
eventually hidden || fail "the tray icon did not close the main window"

# Another program takes the keyboard: a new window each time, $other, as those before stay up.
others=0
other_takes_the_keyboard() {
  others=$((others + 1))
  xmessage -name "other$others" "another window" &
  pids+=($!)
  # Bounded: the application may be stopped meanwhile, and a hang here would outlive the clean-up.
  other="$(timeout 60 xdotool search --sync --onlyvisible --classname "^other$others\$")" ||
    fail "the other window did not show"
  timeout 60 xdotool windowactivate --sync "$other" || fail "the other window was not activated"
  eventually other_has_keyboard || fail "the other window did not take the keyboard"
}
other_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$other" ]; }
# A click on the settings window's empty bottom edge gives it the keyboard back.
back_to_settings="mousemove --window $settings $((WIDTH / 2)) $((HEIGHT - 4)) click 1"

other_takes_the_keyboard
xdotool $back_to_settings
eventually shown || fail "the activation did not open the main window"
xdotool $tray_click
eventually hidden || fail "the tray icon did not close the main window"

# The application, busy, learns that the keyboard left its settings window only with the click on
# the tray icon that came after, and the window manager is slow to give the window the click
# opened the keyboard: that window stays open. (The window manager passes the click on first.)
kill -STOP "$pid"
other_takes_the_keyboard
xdotool $tray_click
window_manager_caught_up
kill -STOP "$window_manager"
kill -CONT "$pid"
# The application handles both meanwhile, as the window manager holds the window back.
sleep 1
kill -CONT "$window_manager"
wait_for_focus "$pid" "Trellune Pro" >/dev/null || fail "the click did not open the main window"
for _ in $(seq 10); do
  shown || fail "the main window closed by itself"
  sleep 0.1
done

# The hand goes from the tray icon that closed the main window straight on to the settings window,
# as the keyboard goes back to the other window: that activation is the user's own, and opens the
# main window half a second later.
xdotool $tray_click
eventually other_has_keyboard || fail "the keyboard did not go back to the other window"
xdotool sleep 0.2 $back_to_settings
eventually shown || fail "the settings window taking the keyboard just after a click on the tray icon opened nothing"
xdotool $tray_click
eventually hidden || fail "the tray icon did not close the main window"

other_takes_the_keyboard
# Opened and closed from the tray icon at once, as a glance at the timer: one xdotool run keeps
# the pauses between the clicks as the hand makes them.
xdotool $back_to_settings sleep 0.05 $tray_click sleep 0.05 $tray_click
stays_hidden
kill -0 "$pid" || fail "the application ended"
echo "an activation opened the main window, and clicks on the tray icon within its half second kept the user's close"
