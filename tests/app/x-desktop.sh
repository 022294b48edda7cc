# Sourced by the application's X tests after private-session.sh: a window manager and a tray on
# the private X server of x-run.sh, and ways to reach the application through them as a user does.
working_copy="$TRELLUNE_HOME/Documents/SANDBOX_ITEM_v_6.plist"
export QT_QPA_PLATFORM=xcb

# A window manager that never comes up fails the test here, not later as a window without a frame.
start_desktop() {
  # Read whole, not piped into grep -q (under pipefail, xprop cut off by its early exit fails), and
  # matched on the id: "no such atom on any window" is what xprop says before a manager is up.
  wm_up() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id #"* ]]; }
  # On a loaded machine openbox now and then fails to open a display that other clients reach; a
  # new openbox then comes up.
  local openbox
  for _ in 1 2 3; do
    openbox &
    openbox=$!
    pids+=("$openbox")
    for _ in $(seq 300); do
      wm_up && break
      kill -0 "$openbox" 2>/dev/null || break
      sleep 0.1
    done
    wm_up && break
  done
  if ! wm_up; then
    echo "FAIL: no window manager came up on $DISPLAY (openbox ended, or 30 s went by)" >&2
    return 1
  fi
  trayer --edge top --align right --widthtype request &
  pids+=($!)
  for _ in $(seq 50); do [[ "$(xwininfo -root -tree)" == *'"panel"'* ]] && break; sleep 0.1; done
}

# Prints the tray icon's window: the application's window embedded below the tray's own, titled
# with the product's display name and classed with the executable's.
tray_icon() {
  local icon=""
  for _ in $(seq 100); do
    icon="$(xwininfo -root -tree | awk '/"panel"/ {inside=1} inside && /"Trellune Pro": \("trellune-pro"/ {print $1; exit}')"
    [ -n "$icon" ] && { echo "$icon"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until a window of the process, with that title, has the focus; prints its id.
wait_for_focus() {
  local window=""
  for _ in $(seq 100); do
    window="$(xdotool getwindowfocus 2>/dev/null || true)"
    if [ -n "$window" ] && [ "$(xdotool getwindowpid "$window" 2>/dev/null || true)" = "$1" ] &&
       [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "$2" ]; then
      echo "$window"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Opens the main window of the process with a click on its tray icon; prints the window's id.
open_window() {
  local icon
  icon="$(tray_icon)" || return 1
  xdotool mousemove --window "$icon" 5 5 click 1
  wait_for_focus "$1" "Trellune Pro"
}

# Clicks at x y inside the window.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Polls a command until it succeeds; generous for a loaded machine (about 30 s).
eventually() {
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
