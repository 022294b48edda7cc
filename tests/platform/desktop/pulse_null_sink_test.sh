#!/usr/bin/env bash
# An end sound played by the application's player reaches a PulseAudio null sink: a private server
# (its own runtime folder) records the sink's monitor while the player plays "Alarm clock".
# Usage: pulse_null_sink_test.sh <end_sound_player>
set -euo pipefail
player=$1
work=$(mktemp -d)
server_pid=""
recorder_pid=""
cleanup() {
  [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work HOME=$work
unset PULSE_SERVER

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=trellune_test" \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 300); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink trellune_test

parec -d trellune_test.monitor --raw --format=s16le --channels=1 --rate=22050 >"$work/capture.raw" &
recorder_pid=$!
# The recorder hears only what plays once its stream is up.
for _ in $(seq 300); do [ -n "$(pactl list short source-outputs 2>/dev/null)" ] && break; sleep 0.1; done
[ -n "$(pactl list short source-outputs 2>/dev/null)" ] || { echo "FAIL: the recorder never connected"; exit 1; }
"$player" "$work/library" 101
kill "$recorder_pid"
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""

/usr/bin/python3 - "$work/capture.raw" <<'PY'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read()[: (1 << 22) & ~1])
peak = max((abs(s) for s in samples), default=0)
print("captured %d samples, peak %d" % (len(samples), peak))
sys.exit(0 if peak > 1000 else 1)
PY
