#!/usr/bin/env bash
# The settings window used as a person would: opened with Ctrl+, from the window the tray icon
# brings up, changed by clicks (where the X server has the window, plus the rows' heights) and
# keys, the shortcut recorder too. After Ctrl+Q the files hold every change, and a second run
# keeps them and starts the timer with the recorded shortcut.
#   settings-test.sh <trellune-pro>   (under dbus-run-session and x-run.sh)
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
# Services the bus starts for the app get the same private home.
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
fail() {
  echo "FAIL: $*"
  echo "--- the app's output"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}
query() { python3 "$(dirname "$0")/plist-query.py" "$@"; }
defaults="$TRELLUNE_HOME/defaults.plist"
entry="$TRELLUNE_HOME/config/autostart/trellune-pro.desktop"

# The rows' heights per section, as the settings screen lays them out (each 2 px taller).
general=(25 25 25 25 25 25 25 69 25 76)
intervals=(30 25 25 25 25 25 40 30 30 30 30 75)
# In the window: the middle of the section tabs, and the top of the rows' column (its 6 px margin
# included) below them.
tab_y=22
column_top=48

# The y of the middle of row $1 of the section whose heights follow.
row_y() {
  local row="$1" y="$column_top" i
  shift
  local heights=("$@")
  for ((i = 0; i < row; i++)); do y=$((y + heights[i] + 2)); done
  echo $((y + (heights[row] + 2) / 2))
}

# Starts the application and opens its settings window; sets pid, settings, WIDTH and HEIGHT.
open_settings() {
  "$app" >>"$work/app.log" 2>&1 &
  pid=$!
  pids+=($pid)
  open_window "$pid" >/dev/null || fail "no main window"
  xdotool key ctrl+comma
  settings="$(wait_for_focus "$pid" "Settings — Trellune Pro")" || fail "no settings window"
  eval "$(xdotool getwindowgeometry --shell "$settings")"
}

# Clicks the section tab $1 (0 to 3); the tabs share the window's width.
show_section() {
  click_in "$settings" $((WIDTH * (2 * $1 + 1) / 8)) "$tab_y"
}

# Ticks the check box of row $1 of the section whose heights follow.
tick() {
  click_in "$settings" 30 "$(row_y "$@")"
}

# The number of visible windows of the application, its lists included; the tray icon's tool
# tip comes and goes by itself, so it does not count.
windows_shown() {
  local window count=0
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP || count=$((count + 1))
  done
  echo "$count"
}

# Clicks at x y in the settings window and waits for the list that opens there (at once for a
# fixed list, shortly after the focus for one that takes typing).
click_for_list() {
  local before
  before="$(windows_shown)"
  click_in "$settings" "$1" "$2"
  eventually more_windows_than "$before" || fail "no list opened at $1,$2"
}
more_windows_than() { [ "$(windows_shown)" -gt "$1" ]; }
no_more_windows_than() { [ "$(windows_shown)" -le "$1" ]; }

ended() { ! kill -0 "$pid" 2>/dev/null; }
defaults_value() { query "$defaults" value "$1"; }
working_value() { query "$working_copy" value "$1"; }
value_is() { [ "$("$1" "$2" 2>/dev/null)" = "$3" ]; }
# The first timer as "<completionState> <isRest> ...": 1 runs.
timer_runs() { [[ "$(query "$working_copy" timer)" == "1 False "* ]]; }

start_desktop

# ---- First run: every kind of row changed by hand -------------------------------------------
open_settings
combo_x=$((WIDTH - 90))
tick 1 "${general[@]}" # Launch at startup
eventually [ -f "$entry" ] || fail "no autostart entry"
tick 4 "${general[@]}" # Auto-start timer
eventually value_is working_value isAutorepeatEnabled True || fail "auto-start was not stored"
click_for_list "$combo_x" "$(row_y 0 "${general[@]}")"
xdotool key End Return # Appearance: Dark, the list's last
eventually value_is defaults_value as_app_appearance 2 || fail "Dark was not stored"
# The start shortcut's recorder: the upper half of the shortcuts row.
click_in "$settings" "$combo_x" $(($(row_y 7 "${general[@]}") - 16))
xdotool key ctrl+alt+k
eventually value_is defaults_value startShortcut "{'keyCode': 75, 'modifierFlags': 201326592}" ||
  fail "the recorded shortcut was not stored: $(defaults_value startShortcut)"

show_section 1
# The duration's list opens shortly after the box takes the focus; Escape closes it for typing.
shown_before_list="$(windows_shown)"
click_for_list "$combo_x" "$(row_y 1 "${intervals[@]}")"
xdotool key Escape
# Keys typed while the list is still closing can go to it.
eventually no_more_windows_than "$shown_before_list" || fail "the duration's list did not close"
xdotool key ctrl+a
xdotool type --delay 20 "45"
xdotool key Return
eventually value_is working_value pomodoroLenght 45 ||
  fail "the typed duration was not stored: $(working_value pomodoroLenght)"
# Escape, then Tab, a second after the digits: leaving the box stored them and made the rows again,
# and the Tab's next box went with the old rows: the keys that followed reached no box.
click_in "$settings" "$combo_x" "$(row_y 2 "${intervals[@]}")"
sleep 0.6
xdotool type --delay 300 "7"
sleep 1
xdotool key Escape
xdotool key Tab
eventually value_is working_value restTime 7 || fail "the short break was not stored: $(working_value restTime)"
sleep 0.6
xdotool type --delay 300 "20"
xdotool key Return
eventually value_is working_value bigRestTime 20 ||
  fail "the keys after Tab did not reach the long break: $(working_value bigRestTime)"
# "Add Work Type": the row after the three work-type rows.
click_in "$settings" 32 "$(row_y 10 "${intervals[@]}")"
wait_for_focus "$pid" "Work type settings — Trellune Pro" >/dev/null || fail "no work type editor"
xdotool type --delay 20 "Deep <b>work</b>"
xdotool key Return
wait_for_focus "$pid" "Settings — Trellune Pro" >/dev/null || fail "the editor did not give the keys back"
eventually query "$working_copy" title "Deep <b>work</b>" || fail "the work type is not in the working copy"

xdotool key ctrl+q
eventually ended || fail "Ctrl+Q did not quit"
wait "$pid" || fail "the first run did not end cleanly"
grep -q '^Exec=".*" --autostart$' "$entry" || fail "the autostart entry does not start us: $(cat "$entry")"
value_is working_value runOnStart True || fail "launch at startup was not stored"
value_is working_value pomodoroLenght 45 || fail "the quit lost the duration"
query "$working_copy" title "Deep <b>work</b>" || fail "the quit lost the work type"

# ---- Second run: what was stored is kept and acted on ---------------------------------------
open_settings
timer_runs && fail "a timer runs before the shortcut"
xdotool key ctrl+alt+k
eventually timer_runs || fail "the recorded shortcut did not start the timer: '$(query "$working_copy" timer)'"
# A running interval makes Ctrl+Q ask; SIGTERM quits as the session's end does.
kill -TERM "$pid"
wait "$pid" || fail "the second run did not end cleanly"
value_is working_value pomodoroLenght 45 || fail "the second run lost the duration"
value_is working_value isAutorepeatEnabled True || fail "the second run lost auto-start"
value_is working_value runOnStart True || fail "the second run did not find its autostart entry"
value_is defaults_value as_app_appearance 2 || fail "the second run lost Dark"
[ -f "$entry" ] || fail "the second run removed the autostart entry"
echo "settings changed by hand were stored, kept by a second run, and its recorded shortcut started the timer"
