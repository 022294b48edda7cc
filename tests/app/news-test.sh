#!/usr/bin/env bash
# An installed copy of trellune-pro whose settings name a loopback HTTPS news service: the fetched
# item raises the news badge, and a click on the timer screen's options button opens one "News &
# Offers" window, which shows the item (and so marks it read in the cache). Run under an X server
# (x-run.sh).
set -euo pipefail
app="$1"
resources="$2"
source "$(dirname "$0")/private-session.sh"
source "$(dirname "$0")/x-desktop.sh"
# The service's dates are in the user's zone.
export TZ=UTC
touch "$work/log" "$work/requests"
fail() { echo "FAIL: $*"; echo "--- its output:"; cat "$work/log"; exit 1; }

# A certificate for 127.0.0.1, trusted through the settings' "CAFile".
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
python3 "$(dirname "$0")/news-peer.py" "$work/cert.pem" "$work/key.pem" "$work/port" "$work/requests" &
pids+=($!)
eventually test -s "$work/port" || fail "the news service did not start"

# bin/trellune-pro beside share/trellune-pro, whose account settings name the service.
prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/trellune-pro"
ln "$app" "$prefix/bin/trellune-pro" 2>/dev/null || cp "$app" "$prefix/bin/trellune-pro"
cp -r "$resources/." "$prefix/share/trellune-pro/"
python3 - "$prefix/share/trellune-pro/account.plist" "127.0.0.1:$(cat "$work/port")" "$work/cert.pem" \
  "$TRELLUNE_HOME/defaults.plist" <<'EOF'
import plistlib, sys
path, host, ca, defaults = sys.argv[1:5]
with open(path, "rb") as f:
    settings = plistlib.load(f)
settings.update({"NewsHost": host, "NewsToken": "peer-token", "CAFile": ca})
with open(path, "wb") as f:
    plistlib.dump(settings, f)
# The first three unforced checks of an installation are skipped: this one has had them.
with open(defaults, "rb") as f:
    seeded = plistlib.load(f)
seeded["IGNORE_LOADING_DATA_KEY"] = 3
with open(defaults, "wb") as f:
    plistlib.dump(seeded, f)
EOF

start_desktop
"$prefix/bin/trellune-pro" >"$work/log" 2>&1 &
pid=$!
pids+=($pid)
eventually grep -q '^/news/news.php?st=peer-token' "$work/requests" || fail "no request reached the news service"
cached() { python3 "$(dirname "$0")/plist-query.py" "$(find "$TRELLUNE_HOME" -name NewsCenterData | head -1)" value "$1"; }
item_is() { [ "$(cached isNew)" = "$1" ]; }
eventually item_is True || fail "the item did not reach the cache: '$(cached isNew)'"

# A start that is not a login's shows the main window by itself; a click on the tray icon now
# could close it again.
icon="$(tray_icon)" || fail "no tray icon"
# (Small windows of the same title come and go beside it.)
main_window() {
  local candidate
  for candidate in $(xdotool search --onlyvisible --pid "$pid" --name '^Trellune Pro$' 2>/dev/null); do
    [ "$candidate" -ne "$((icon))" ] || continue
    eval "$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null)" || continue
    [ "${HEIGHT:-0}" -ge 480 ] && { echo "$candidate"; return 0; }
  done
  return 1
}
window="$(eventually main_window | head -1)" || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The options button: 40 points from the right edge, 12 below the top of the 480-point timer screen.
options_x=$((WIDTH - 26))
options_y=$((HEIGHT - 480 + 26))
news_windows() { xdotool search --all --pid "$pid" --onlyvisible --name '^News & Offers$' 2>/dev/null | wc -l; }
click_in "$window" "$options_x" "$options_y"
one_news_window() { [ "$(news_windows)" -eq 1 ]; }
eventually one_news_window || fail "the badge's click opened no news window"
eventually item_is False || fail "the news window did not show the item: '$(cached isNew)'"
[ "$(grep -c . "$work/requests")" -eq 1 ] || fail "the service was asked more than once: $(cat "$work/requests")"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "the item served over loopback raised the badge and showed in the one news window it opened"
