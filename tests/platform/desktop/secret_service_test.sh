#!/bin/sh
# Runs the test program against a real Secret Service: gnome-keyring on the private session bus of
# dbus-run-session, with a login keyring unlocked by a throw-away password in a throw-away home.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'throw-away' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
