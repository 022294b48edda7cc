# Sourced by the X tests: a window manager and a tray on the private X server of x-run.sh, each
# waited for until it answers, and ways to reach the application through them as a user does.
# Background processes go into the sourcing script's `pids`.
export QT_QPA_PLATFORM=xcb
x_desktop_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Polls a command until it succeeds; generous for a loaded machine (about 30 s).
eventually() {
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Openbox names itself on the root window before it has taken the windows already there, and
# treats a window mapped meanwhile as one of those: it neither focuses nor activates it. Its
# --startup command runs only once it manages windows as they come, so that command marks the root.
# The one that came up is $window_manager.
start_window_manager() {
  wm_ready() { [[ "$(xprop -root _TRELLUNE_WM_READY 2>/dev/null)" == *"= 1" ]]; }
  # On a loaded machine openbox now and then fails to open a display that other clients reach; a
  # new openbox then comes up.
  local openbox
  for _ in 1 2 3; do
    openbox --sm-disable --startup "xprop -root -f _TRELLUNE_WM_READY 32c -set _TRELLUNE_WM_READY 1" &
    openbox=$!
    pids+=("$openbox")
    for _ in $(seq 300); do
      wm_ready && { window_manager=$openbox; return 0; }
      kill -0 "$openbox" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "FAIL: no window manager came up on $DISPLAY (openbox ended, or 30 s went by)" >&2
  return 1
}

# Returns once the window manager has handled what reached the X server before: it answers a
# request for one more desktop only after those.
window_manager_caught_up() {
  local desktops
  desktops="$(xdotool get_num_desktops)"
  xdotool set_num_desktops $((desktops + 1))
  eventually desktops_are $((desktops + 1))
}
desktops_are() { [ "$(xdotool get_num_desktops 2>/dev/null || true)" = "$1" ]; }

# A tray takes icons once it owns the screen's tray selection; an application started before then
# shows its stand-in window instead.
start_tray() {
  trayer --edge top --align right --widthtype request &
  pids+=($!)
  eventually /usr/bin/python3 "$x_desktop_dir/selection-owned.py" _NET_SYSTEM_TRAY_S0 && return 0
  echo "FAIL: no tray came up on $DISPLAY" >&2
  return 1
}

# A window manager that never comes up fails the test here, not later as a window without a frame.
start_desktop() {
  start_window_manager && start_tray
}

# Prints the tray icon's window: the application's window embedded below the tray's own, titled
# with the product's display name and classed with the executable's.
tray_icon() {
  local icon=""
  for _ in $(seq 300); do
    icon="$(xwininfo -root -tree | awk '/"panel"/ {inside=1} inside && /"Trellune Pro": \("trellune-pro"/ {print $1; exit}')"
    [ -n "$icon" ] && { echo "$icon"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until a window of the process, with that title, has the focus; prints its id.
wait_for_focus() {
  local window=""
  for _ in $(seq 300); do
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

# Prints the window of the process with that title that the window manager manages: a window is up
# once it is framed. The tray icon and tool tips carry the product's title too, but are never framed.
managed_window() {
  local window
  for window in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    if [ "$(xdotool getwindowpid "$window" 2>/dev/null || true)" = "$1" ] &&
       [ "$(xdotool getwindowname "$window" 2>/dev/null || true)" = "$2" ]; then
      echo "$window"
      return 0
    fi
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
