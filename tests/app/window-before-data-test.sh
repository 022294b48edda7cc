#!/usr/bin/env bash
# Starts the application on a private home whose working copy is a seeded tree that takes seconds to
# read, and opens its window with a click on the tray icon: the window comes up while the tree is
# still being read (the app-group copy, which the application writes as soon as its data arrived,
# is not there yet). Then the data arrives and a SIGTERM ends the run cleanly.
set -euo pipefail
app="$1"
seed="$2"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
fail() { echo "FAIL: $*"; exit 1; }
group_copy="$TRELLUNE_HOME/group/groupStorage.plist"

mkdir -p "$(dirname "$working_copy")"
"$seed" "$working_copy" 8 || fail "no seeded working copy"
start_desktop
"$app" &
first=$!
pids+=($first)
open_window "$first" >/dev/null || fail "no window"
[ ! -e "$group_copy" ] || fail "the window came up only once the data had arrived"
echo "the window is up before the data"
# Generous: the sanitizers make the read many times slower.
for _ in $(seq 4500); do
  [ -e "$group_copy" ] && break
  kill -0 "$first" 2>/dev/null || fail "the application ended while reading"
  sleep 0.1
done
[ -e "$group_copy" ] || fail "the data never arrived"
kill -TERM "$first"
wait "$first" || fail "the application did not end cleanly"
echo "then the data arrived"
