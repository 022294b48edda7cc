#!/usr/bin/env bash
# --version and --help each print one line and exit 0, also where no display is reachable and
# wherever they stand among the arguments.
set -euo pipefail
app="$1"
fail() { echo "FAIL: $*"; exit 1; }
# check <pattern> <arguments...>
check() {
  local pattern="$1" output status=0
  shift
  output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" "$@" 2>&1)" || status=$?
  [ "$status" -eq 0 ] || fail "$*: exit status $status: $output"
  [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "$*: not one line: $output"
  [[ "$output" =~ $pattern ]] || fail "$*: unexpected output: $output"
}
check '^trellune-pro [0-9]+\.[0-9]+\.[0-9]+$' --version
check '^Usage: trellune-pro .*--version' --help
check '^trellune-pro [0-9]+\.[0-9]+\.[0-9]+$' --autostart widget-deeplink://start-work --version
echo "--version and --help answered"
