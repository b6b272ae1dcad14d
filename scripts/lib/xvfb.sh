# A private Xvfb for a script or a test, on a display the server picks itself.
#
#   . scripts/lib/xvfb.sh
#   xvfb_start [XVFB_OPTION...]    # e.g. xvfb_start -screen 0 434x614x24
#
# Xvfb is started with -displayfd, so it chooses a free display number and writes it
# once it accepts clients: no guessed number, no sleep, no race with another server.
# xvfb_start exports DISPLAY and XVFB_PID, and the server is stopped when the shell
# exits (a trap on EXIT, which runs any EXIT trap set before it afterwards). It may be
# called more than once; every server it started is stopped. Options default to one
# 1280x1024x24 screen; -nolisten tcp is always given.

_XVFB_PIDS=()
_XVFB_EARLIER_TRAP=""

_xvfb_stop_all() {
  local pid
  for pid in "${_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  _XVFB_PIDS=()
  # Run as a list, so that a failing step of the earlier trap does not end the shell
  # under `set -e` from inside this function.
  eval "$_XVFB_EARLIER_TRAP" || true
}

xvfb_start() {
  local dir number
  [ "$#" -gt 0 ] || set -- -screen 0 1280x1024x24
  dir="$(mktemp -d /tmp/xvfb.XXXXXX)"
  mkfifo "$dir/display"
  # The writer end is opened by the background job, the reader end by `read` below:
  # each waits for the other, and an Xvfb that dies early closes its end, so `read`
  # ends with nothing instead of hanging.
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$dir/display" >/dev/null 2>"$dir/log" &
  local pid=$!
  if [ "${#_XVFB_PIDS[@]}" -eq 0 ]; then
    _XVFB_EARLIER_TRAP="$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT\$/\\1/")"
    trap _xvfb_stop_all EXIT
  fi
  _XVFB_PIDS+=("$pid")
  if ! read -r number <"$dir/display" || [ -z "$number" ]; then
    echo "xvfb_start: Xvfb did not start: $(cat "$dir/log")" >&2
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$number" XVFB_PID="$pid"
}
