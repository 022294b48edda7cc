#!/usr/bin/env bash
# Runs the reports window's X test program beside a window manager and a tray on the private X
# server of x-run.sh, in a private home. The arguments are the program and its own arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/private-session.sh"
. "$here/x-desktop.sh"
start_desktop
"$@"
