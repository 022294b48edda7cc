#!/usr/bin/env bash
# Starts work, pauses it and resumes it with clicks on the timer screen's round button and kills the
# application with SIGKILL as soon as the working copy holds the resume (the debounced save writes it
# about a second later): the next start finds the interval running, not paused at the old time.
set -euo pipefail
app="$1"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
timer() { python3 "$(dirname "$0")/plist-query.py" "$working_copy" timer; }
timer_is() { [[ "$(timer)" == "$1"* ]]; }

start_desktop
"$app" &
first=$!
pids+=($first)
window="$(open_window "$first")" || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The round button fills the middle of the timer screen, whose bottom is the window's.
round_button() { click_in "$window" $((WIDTH / 2)) $((HEIGHT - 200)); }
round_button
eventually timer_is "1 False " || fail "the click did not start work: '$(timer)'"
round_button
eventually timer_is "2 False " || fail "the click did not pause work: '$(timer)'"
paused="$(timer)"
round_button
eventually timer_is "1 False " || fail "the click did not resume the interval on disk: '$(timer)'"
resumed="$(timer)"
[ "$resumed" != "$paused" ] || fail "nothing changed on disk"
kill -9 "$first"
wait "$first" 2>/dev/null || true

"$app" &
second=$!
pids+=($second)
open_window "$second" >/dev/null || fail "no window on the second start"
[ "$(timer)" = "$resumed" ] || fail "the second start did not keep the resumed interval: '$(timer)'"
kill -TERM "$second"
wait "$second" || fail "the second start did not end cleanly"
[[ "$(timer)" == "1 False "* ]] || fail "the second start's quit lost the resumed interval: '$(timer)'"
echo "the resume made with the round button was on disk before SIGKILL and running after it"
