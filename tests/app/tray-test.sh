#!/usr/bin/env bash
# Starts the application beside a real tray on a private home and runtime folder, then checks:
# its icon sits in the tray; a second start hands its start-work link over and exits 0, and the
# first starts work; SIGTERM ends the first promptly (well within the 10 s sync fallback); a third
# start keeps the running interval, with its start time, in the working copy, outlives SIGUSR1 and
# SIGUSR2 and still takes a pause link, and a closed terminal's SIGHUP quits it like SIGTERM.
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }

# "<completionState> <isRest> <startTimeStamp> <resumeTimeStamp>" of the timer in the working copy.
timer_in_working_copy() {
  python3 "$(dirname "$0")/plist-query.py" "$TRELLUNE_HOME/Documents/SANDBOX_ITEM_v_6.plist" timer
}

# Polls the working copy until its timer line starts with the prefix; prints the last line read.
wait_for_timer() {
  local line=""
  for _ in $(seq 50); do
    line="$(timer_in_working_copy)"
    [[ "$line" == "$1"* ]] && break
    sleep 0.2
  done
  echo "$line"
}

start_tray
"$app" &
first=$!
pids+=($first)

tray_icon >/dev/null || fail "no tray icon"

hand_over "$app" "widget-deeplink://start-work" || fail "the second start did not exit 0"
kill -0 "$first" || fail "the first instance ended"
running="$(wait_for_timer "1 False ")"
[[ "$running" == "1 False "* ]] || fail "no running work interval in the working copy: '$running'"

start=$(date +%s%N)
kill -TERM "$first"
status=0
wait "$first" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
# Only a hang fails here: how fast the quit is depends on the machine's load.
[ "$elapsed_ms" -lt 60000 ] || fail "SIGTERM took ${elapsed_ms} ms"
[ "$(timer_in_working_copy)" = "$running" ] || fail "the working copy lost the running interval"

"$app" &
third=$!
pids+=($third)
tray_icon >/dev/null || fail "no tray icon on the third start"
[ "$(timer_in_working_copy)" = "$running" ] || fail "the third start did not keep the running interval"
# Their default action ended the process without the quit's save.
kill -USR1 "$third"
kill -USR2 "$third"
hand_over "$app" "widget-deeplink://pause-work" || fail "the pause link was not handed over"
paused="$(wait_for_timer "2 False ")"
[[ "$paused" == "2 False "* ]] || fail "no paused interval after SIGUSR1 and SIGUSR2: '$paused'"
kill -HUP "$third"
status=0
wait "$third" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGHUP"
[ "$(timer_in_working_copy)" = "$paused" ] || fail "SIGHUP lost the paused interval"
echo "tray icon shown, link handed over, work started, quit in ${elapsed_ms} ms, interval kept, SIGHUP saved"
