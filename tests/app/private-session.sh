# Sourced by the application's X tests: a private home and runtime folder in a temporary folder
# ($work), and the background processes listed in `pids`, all gone when the script ends.
work="$(mktemp -d)"
export TRELLUNE_HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$TRELLUNE_HOME" "$XDG_RUNTIME_DIR"
working_copy="$TRELLUNE_HOME/Documents/SANDBOX_ITEM_v_6.plist"
# The newsletter was offered already: its modal form would stop the first opening of the window.
python3 -c 'import plistlib, sys; plistlib.dump({"WAS": True}, open(sys.argv[1], "wb"))' "$TRELLUNE_HOME/defaults.plist"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
  # One a test stopped gets the signal once it runs again.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; kill -CONT "$pid" 2>/dev/null || true; done
  # Gone before their files are: a program still quitting writes into the home.
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the application again, to hand its links to the running one and exit. Only a hang fails:
# a start under the sanitizers on a loaded machine takes many seconds.
hand_over() { timeout 120 "$@"; }
